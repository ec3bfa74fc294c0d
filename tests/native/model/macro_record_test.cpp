#include <gtest/gtest.h>

#include <cstring>

#include "model/macro_record.h"

namespace zentaric {
namespace {

TEST(MacroRecord, FieldsSitWhereFilesExpectThem) {
  MacroRecord m;
  m.SetName(u"Ab");
  m.SetNewFlag(1);
  m.SetPlayMode(2);
  m.SetId(0x0102);
  m.SetActionCount(3);
  m.SetAction(0, {0x11223344, 0x11D, 1});
  m.SetAction(575, {7, 0x1E, 0});
  const auto& b = m.bytes;
  EXPECT_EQ(b[0], 'A');
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 'b');
  EXPECT_EQ(b[4], 0);
  EXPECT_EQ(b[504], 1);
  EXPECT_EQ(b[506], 2);
  EXPECT_EQ(b[508], 0x02);
  EXPECT_EQ(b[509], 0x01);
  EXPECT_EQ(b[510], 3);
  const std::uint8_t action0[8] = {0x44, 0x33, 0x22, 0x11, 0x1D, 0x01, 0x01, 0x00};
  EXPECT_EQ(0, std::memcmp(&b[512], action0, 8));
  EXPECT_EQ(b[5112], 7);
  EXPECT_EQ(b[5116], 0x1E);
}

TEST(MacroRecord, NameIsCutToItsLimitAndClearsTheOldOne) {
  MacroRecord m;
  m.SetName(std::u16string(300, u'x'));
  EXPECT_EQ(m.Name().size(), 251u);
  EXPECT_EQ(m.bytes[502], 0);  // the terminator always fits
  m.SetName(u"你好");
  EXPECT_EQ(m.Name(), u"你好");
  EXPECT_EQ(m.bytes[6], 0) << "remains of the longer name are cleared";
}

TEST(MacroRecord, NameWithoutTerminatorEndsAtTheField) {
  MacroRecord m;
  for (std::size_t i = 0; i < MacroRecord::kNameBytes; i += 2) m.bytes[i] = 'z';
  EXPECT_EQ(m.Name(), std::u16string(252, u'z'));
}

TEST(MacroRecord, ReadersStopAtTheCount) {
  MacroRecord m;
  for (int i = 0; i < 5; ++i) m.SetAction(i, {static_cast<std::uint32_t>(i), 0x1E, 0});
  m.SetActionCount(3);
  const auto actions = m.Actions();
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[2].delay, 2u);

  m.SetActionCount(60000);  // damaged: no more than the slots
  EXPECT_EQ(m.Actions().size(), 576u);
}

TEST(PlayMode, Labels) {
  EXPECT_EQ(PlayModeLabel(0), u"Play macro once");
  EXPECT_EQ(PlayModeLabel(1), u"Play macro repeat");
  EXPECT_EQ(PlayModeLabel(2), u"Repeating until key down again");
  EXPECT_EQ(PlayModeLabel(3), u"");
}

EditorMacroList WithIds(std::initializer_list<std::uint16_t> ids) {
  EditorMacroList list;
  for (auto id : ids) {
    list.push_back(std::make_unique<MacroRecord>());
    list.back()->SetId(id);
  }
  return list;
}

TEST(AllocateMacroId, TakesTheSmallestFreeId) {
  struct Case {
    std::initializer_list<std::uint16_t> ids;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {{}, 1}, {{1, 2, 4}, 3}, {{2, 3}, 1}, {{0, 101, 65535, 1}, 2},  // ids outside 1..100 mark nothing
  };
  for (const auto& c : cases) EXPECT_EQ(AllocateMacroId(WithIds(c.ids)), c.expected);

  EditorMacroList full;
  for (std::uint16_t id = 1; id <= 100; ++id) full.push_back(std::make_unique<MacroRecord>()), full.back()->SetId(id);
  EXPECT_EQ(AllocateMacroId(full), 0);
}

TEST(CreateMacroRecord, StartsAsANewEmptyMacro) {
  const EditorMacroList list = WithIds({1, 3});
  auto m = CreateMacroRecord(u"Combo", list);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Name(), u"Combo");
  EXPECT_EQ(m->NewFlag(), 1);
  EXPECT_EQ(m->PlayModeValue(), PlayMacroOnce);
  EXPECT_EQ(m->Id(), 2);
  EXPECT_EQ(m->ActionCount(), 0);
  for (std::size_t i = 512; i < MacroRecord::kSize; ++i) ASSERT_EQ(m->bytes[i], 0) << i;
}

}  // namespace
}  // namespace zentaric
