// kernel_hooks.cpp - the tests' hooks into the machine readings: each one
// hands its answer to the kernel call that reads it instead of the machine.
#include "testing.h"

namespace win16::testing {

void set_fixed_time(const LocalMoment& moment) {
  kernel::fix_local_time(moment);
}

void clear_fixed_time() {
  kernel::fix_local_time(std::nullopt);
}

void simulate_machine(const SimulatedMachine& machine) {
  kernel::simulate_machine(machine);
}

void set_meminfo_file(const std::string& path) {
  kernel::set_meminfo_file(path);
}

void set_disk_free(BYTE drive, const DOSDISKFREE* info) {
  kernel::set_disk_free(drive, info);
}

void reset_machine() {
  kernel::reload_machine_environment();
  kernel::set_meminfo_file("");
  kernel::reset_disk_overrides();
}

}  // namespace win16::testing
