// The filter's installed tables hold the program's events by handles of
// their own; a table installed right after another shares the handles of
// the events both name, so a profile switch duplicates and closes nothing.
#include "outside/filter/win/installed_table.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zentaric::filter {
namespace {

struct Events {
  std::vector<HANDLE> handles;
  Events() {
    for (int i = 0; i < 4; ++i) handles.push_back(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  }
  ~Events() {
    for (HANDLE h : handles) ::CloseHandle(h);
  }
};

std::uint64_t Value(HANDLE h) { return static_cast<std::uint64_t>(reinterpret_cast<std::intptr_t>(h)); }

// Entries 0..3 name the given events; the rest none.
KeyboardConfig ConfigNaming(const std::vector<HANDLE>& events) {
  KeyboardConfig config;
  for (int i = 0; i < static_cast<int>(events.size()); ++i) {
    DriverKeyEntry entry = config.Entry(i);
    entry.event = Value(events[static_cast<std::size_t>(i)]);
    config.SetEntry(i, entry);
  }
  return config;
}

TEST(InstalledTable, ATableRightAfterAnotherSharesTheHandlesOfTheEventsBothName) {
  Events program;
  std::unique_ptr<InstalledTable> first = InstalledTable::Adopt(ConfigNaming(program.handles));
  ASSERT_TRUE(first);
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(first->EventOf(i), nullptr) << i;
    EXPECT_NE(first->EventOf(i), program.handles[static_cast<std::size_t>(i)]) << "a handle of its own";
  }
  EXPECT_EQ(first->EventOf(4), nullptr) << "an entry without an event signals nothing";

  // The next table names the same events but for entry 2.
  HANDLE other = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::vector<HANDLE> changed = program.handles;
  changed[2] = other;
  std::unique_ptr<InstalledTable> second = InstalledTable::Adopt(ConfigNaming(changed), first.get());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->EventOf(0), first->EventOf(0));
  EXPECT_EQ(second->EventOf(3), first->EventOf(3));
  EXPECT_NE(second->EventOf(2), first->EventOf(2)) << "another event, another handle";
  ASSERT_NE(second->EventOf(2), nullptr);

  // A table after a removal shares nothing.
  const std::unique_ptr<InstalledTable> fresh = InstalledTable::Adopt(ConfigNaming(program.handles));
  EXPECT_NE(fresh->EventOf(0), first->EventOf(0));

  // The first table goes (retired on the hook's thread): what the second
  // shares still signals the program's events.
  HANDLE shared = second->EventOf(0);
  first.reset();
  ASSERT_TRUE(::SetEvent(shared));
  EXPECT_EQ(::WaitForSingleObject(program.handles[0], 0), WAIT_OBJECT_0);
  ASSERT_TRUE(::SetEvent(second->EventOf(2)));
  EXPECT_EQ(::WaitForSingleObject(other, 0), WAIT_OBJECT_0);
  second.reset();
  ::CloseHandle(other);
}

}  // namespace
}  // namespace zentaric::filter
