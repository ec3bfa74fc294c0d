/*
 * Checks how ClaimInstance turns the answers of two mutex calls into a decision to run, hand over
 * or give up. A scripted mutex supplies the answers and logs the calls, so each row fixes both the
 * result and the path taken to it.
 */
#include "app/instance_claim.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zentaric {
namespace {

// Answers as scripted and notes which calls were made, in order.
class ScriptedMutex : public InstanceMutex {
 public:
  ScriptedMutex(MutexOpen open, std::optional<MutexCreate> create) : open_(open), create_(create) {}
  MutexOpen Open() override {
    calls += "open ";
    return open_;
  }
  MutexCreate Create() override {
    calls += "create ";
    // Rows that must be settled by the look alone carry no create answer. Should Create be called
    // all the same, it fails and the extra "create " in the log fails the row too.
    return create_.value_or(MutexCreate::Failed);
  }
  std::string calls;

 private:
  MutexOpen open_;
  std::optional<MutexCreate> create_;
};

TEST(ClaimInstance, RunsOnlyWithTheMutexAndHandsOverWheneverItExists) {
  struct Case {
    const char* what;
    MutexOpen open;
    std::optional<MutexCreate> create;
    InstanceStart expected;
    const char* calls;
  };
  // A denied open or create still proves that the mutex exists, so both mean another instance. A
  // failed look proves nothing and falls through to the create, whose answer then decides.
  const Case cases[] = {
      {"nobody holds it: made, ours", MutexOpen::NotFound, MutexCreate::Created, InstanceStart::First,
       "open create "},
      {"an instance of the same rights runs", MutexOpen::Opened, std::nullopt, InstanceStart::AnotherRuns, "open "},
      {"an instance with other rights runs: not even opened, yet it is there", MutexOpen::AccessDenied,
       std::nullopt, InstanceStart::AnotherRuns, "open "},
      {"a second start made it between the look and the create", MutexOpen::NotFound, MutexCreate::AlreadyExists,
       InstanceStart::AnotherRuns, "open create "},
      {"an instance with other rights made it meanwhile", MutexOpen::NotFound, MutexCreate::AccessDenied,
       InstanceStart::AnotherRuns, "open create "},
      {"the look failed, the create works", MutexOpen::Failed, MutexCreate::Created, InstanceStart::First,
       "open create "},
      {"neither seen nor made: never run without it", MutexOpen::NotFound, MutexCreate::Failed,
       InstanceStart::CannotTell, "open create "},
      {"both calls failed", MutexOpen::Failed, MutexCreate::Failed, InstanceStart::CannotTell, "open create "},
  };
  for (const auto& c : cases) {
    ScriptedMutex mutex(c.open, c.create);
    EXPECT_EQ(ClaimInstance(mutex), c.expected) << c.what;
    EXPECT_EQ(mutex.calls, c.calls) << c.what;
  }
}

}  // namespace
}  // namespace zentaric
