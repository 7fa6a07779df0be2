// icon_test.cpp - the TAVRIN icon as the layer finds it.
#include <gtest/gtest.h>

#include <set>

#include "resource.h"

namespace {

TEST(Icon, FoundByNameWithoutRegardToCase) {
  const Win16Icon* icon = win16_find_icon("TAVRIN");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(win16_find_icon("tavrin"), icon);
  EXPECT_EQ(win16_find_icon("Tavrin"), icon);
  EXPECT_EQ(win16_find_icon("TAVRIN2"), nullptr);
  EXPECT_EQ(win16_find_icon("TAVRI"), nullptr);
  EXPECT_EQ(win16_find_icon(""), nullptr);
  EXPECT_EQ(win16_find_icon(nullptr), nullptr);
}

TEST(Icon, ThirtyTwoSquareInSixteenColours) {
  const Win16Icon* icon = win16_find_icon("TAVRIN");
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(icon->width, 32);
  ASSERT_EQ(icon->height, 32);
  std::set<uint32_t> colours;
  int lit = 0;
  for (int i = 0; i < 32 * 32; ++i) {
    uint32_t p = icon->argb[i];
    uint32_t alpha = p >> 24;
    EXPECT_TRUE(alpha == 0 || alpha == 0xFF) << i;  // no blending: a palette picture
    colours.insert(p);
    if (p == 0xFFFF0000) ++lit;
  }
  EXPECT_LE(colours.size(), 16u);
  // The display's segments and colon: four digits' worth of lit pixels.
  EXPECT_GT(lit, 40);
  // The middle of the picture is the display, not transparent.
  EXPECT_EQ(icon->argb[16 * 32 + 16] >> 24, 0xFFu);
}

}  // namespace
