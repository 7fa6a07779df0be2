// winhelp.cpp - WinHelp: finding and reading the help file, opening its
// viewer (or the one already open for it) at the page the command asks for,
// and closing, at HELP_QUIT, what the calling window opened and only that.
//
// A viewer stays open while any window that asked for it has not said
// HELP_QUIT, as the Windows help engine keeps a file open for each of its
// callers. A file that cannot be found or read is reported in a message box
// naming it and where it was looked for; nothing else fails. Start at
// WinHelp() below.
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "help_locate.h"
#include "help_text.h"
#include "help_viewer.h"
#include "trace/trace.h"

namespace win16::help {

namespace {

struct OpenFile {
  std::string path;  // as found, made absolute
  HWND viewer = 0;
  std::vector<HWND> askers;  // the windows that asked for it and have not quit
};

std::vector<OpenFile>& open_files() {
  static std::vector<OpenFile> files;
  return files;
}

void report(HWND owner, const std::string& text) {
  WIN16_TRACE(help, "error %s", trace::quote(text.c_str()).c_str());
  MessageBox(owner, text.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
}

std::string not_found_text(const std::string& name, const Located& where) {
  std::string text = "The help file " + name + " cannot be found. It was looked for in:";
  for (const std::string& place : where.searched) text += "\n" + place;
  return text;
}

std::string absolute(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  std::string out = real != nullptr ? real : path;
  free(real);
  return out;
}

Span link_to(int topic, const std::string& text) {
  return Span{text, kStyleLink, topic};
}

Block paragraph(std::vector<Span> spans) {
  Block b;
  b.spans = std::move(spans);
  return b;
}

// A page of the keywords that begin with `text` (all of them when none
// does), each a link to its topic; `missing` says the exact keyword was not found.
Page keyword_page(const std::shared_ptr<const HelpFile>& file, const std::string& text, bool missing) {
  auto topic = std::make_shared<Topic>();
  topic->title = "Keywords";
  if (missing)
    topic->blocks.push_back(paragraph({Span{"No topic has the keyword \x93" + text + "\x94.", 0, kNoTopic}}));
  std::vector<std::pair<std::string, int>> found, all;
  for (size_t i = 0; i < file->topics.size(); ++i) {
    for (const std::string& k : file->topics[i].keywords) {
      all.emplace_back(k, static_cast<int>(i));
      if (starts_with_ignoring_case(k, text)) found.emplace_back(k, static_cast<int>(i));
    }
  }
  if (found.empty()) found = all;
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return std::lexicographical_compare(
        a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
        [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) <
                                    std::tolower(static_cast<unsigned char>(y)); });
  });
  bool first = true;
  for (const auto& [keyword, index] : found) {
    Block item = paragraph({link_to(index, keyword),
                            Span{" \x96 " + file->topics[static_cast<size_t>(index)].title, 0, kNoTopic}});
    item.marker = "\x95";
    item.indent = 1;
    item.gap = first;
    first = false;
    topic->blocks.push_back(std::move(item));
  }
  if (found.empty()) topic->blocks.push_back(paragraph({Span{"This help file has no keywords.", 0, kNoTopic}}));
  topic->blocks.push_back(paragraph({link_to(0, "Contents")}));
  Page p;
  p.file = file;
  p.topic = topic;
  return p;
}

Page context_page(const std::shared_ptr<const HelpFile>& file, uint32_t context) {
  const int index = file->find_by_context(context);
  if (index != kNoTopic) return topic_page(file, index);
  auto topic = std::make_shared<Topic>();
  topic->title = "Topic not found";
  topic->blocks.push_back(paragraph(
      {Span{"This help file has no topic numbered " + std::to_string(context) + ".", 0, kNoTopic}}));
  topic->blocks.push_back(paragraph({link_to(0, "Contents")}));
  Page p;
  p.file = file;
  p.topic = topic;
  return p;
}

Page page_for(UINT command, const std::shared_ptr<const HelpFile>& file, uintptr_t data) {
  const char* raw = reinterpret_cast<const char*>(data);
  const std::string text = (command == HELP_KEY || command == HELP_PARTIALKEY) && raw != nullptr ? raw : "";
  switch (command) {
    case HELP_CONTEXT: return context_page(file, static_cast<uint32_t>(data));
    case HELP_KEY: {
      const int index = file->find_by_keyword(text);
      return index != kNoTopic ? topic_page(file, index) : keyword_page(file, text, true);
    }
    case HELP_PARTIALKEY: {
      int match = kNoTopic, matches = 0;
      for (size_t i = 0; i < file->topics.size(); ++i)
        for (const std::string& k : file->topics[i].keywords)
          if (!text.empty() && starts_with_ignoring_case(k, text)) match = static_cast<int>(i), ++matches;
      return matches == 1 ? topic_page(file, match) : keyword_page(file, text, false);
    }
    default: return topic_page(file, 0);  // HELP_INDEX, HELP_CONTENTS
  }
}

bool shows_help(UINT command) {
  return command == HELP_INDEX || command == HELP_CONTEXT || command == HELP_KEY ||
         command == HELP_PARTIALKEY;
}

// Closes the viewers that only `asker` still wants.
void quit(HWND asker) {
  std::vector<HWND> to_close;
  for (OpenFile& f : open_files()) {
    auto& a = f.askers;
    const auto it = std::find(a.begin(), a.end(), asker);
    if (it == a.end()) continue;
    a.erase(it);
    if (a.empty()) to_close.push_back(f.viewer);
  }
  for (HWND v : to_close)
    if (is_viewer(v)) DestroyWindow(v);  // its WM_DESTROY forgets it
}

bool show(HWND asker, const char* name, UINT command, uintptr_t data) {
  const Located where = locate_help_file(name, help_search_folders());
  if (where.path.empty()) {
    report(asker, not_found_text(name, where));
    return false;
  }
  const LoadResult loaded = load_help_file(where.path);
  if (!loaded.file) {
    report(asker, "The help file cannot be shown: " + loaded.error);
    return false;
  }
  for (const std::string& p : loaded.file->problems)
    WIN16_TRACE(help, "problem file=%s %s", trace::quote(where.path.c_str()).c_str(),
                trace::quote(p.c_str()).c_str());
  const std::string path = absolute(where.path);
  auto& files = open_files();
  auto it = std::find_if(files.begin(), files.end(), [&](const OpenFile& f) { return f.path == path; });
  if (it == files.end() || !is_viewer(it->viewer)) {
    if (it != files.end()) files.erase(it);
    HWND viewer = create_viewer(loaded.file, asker);
    if (viewer == 0) return false;
    files.push_back(OpenFile{path, viewer, {}});
    it = files.end() - 1;
  } else {
    viewer_set_file(it->viewer, loaded.file);
  }
  if (std::find(it->askers.begin(), it->askers.end(), asker) == it->askers.end())
    it->askers.push_back(asker);
  const HWND viewer = it->viewer;
  viewer_show(viewer, page_for(command, loaded.file, data));
  viewer_activate(viewer);
  return true;
}

}  // namespace

void forget_viewer(HWND viewer) {
  auto& files = open_files();
  files.erase(std::remove_if(files.begin(), files.end(),
                             [viewer](const OpenFile& f) { return f.viewer == viewer; }),
              files.end());
}

}  // namespace win16::help

BOOL WinHelp(HWND hwnd, LPCSTR lpHelpFile, UINT wCommand, uintptr_t dwData) {
  using namespace win16::help;
  bool ok = false;
  if (wCommand == HELP_QUIT) {
    quit(hwnd);
    ok = true;
  } else if (shows_help(wCommand) && lpHelpFile != nullptr && *lpHelpFile != '\0') {
    ok = show(hwnd, lpHelpFile, wCommand, dwData);
  }
  WIN16_TRACE(help, "WinHelp hwnd=0x%04x file=%s cmd=%u result=%d", hwnd,
              win16::trace::quote(lpHelpFile != nullptr ? lpHelpFile : "").c_str(), wCommand, ok ? 1 : 0);
  return ok ? TRUE : FALSE;
}
