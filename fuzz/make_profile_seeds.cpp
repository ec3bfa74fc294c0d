// Writes the seed corpus of profile_fuzzer into the folder given: valid files
// with and without macros and texts, and the damaged shapes the reader must
// survive, so the fuzzer starts past the header checks.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "profiles/profile_file.h"

namespace {

using namespace zentaric;

void Write(const std::filesystem::path& folder, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(folder / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

WorkingProfile RichProfile() {
  WorkingProfile p;
  p.block = std::make_unique<ProfileBlock>();
  ProfileBlock::MakeDefault(*p.block, 0);
  p.block->SetRecord(0x1E, {ActionKey, 0, 0x11D});
  p.block->SetRecord(0x3B, {ActionProgram, 0, 0});
  p.texts.Set(0x3B, u"C:\\Program Files\\Notepad++\\notepad++.exe");
  p.block->SetRecord(0x3C, {ActionText, 0, 0});
  p.texts.Set(0x3C, u"gg wp 你好 — ünïcödé");
  p.block->SetRecord(256, {ActionMacro, 3, 1});
  p.block->SetRecord(266, {ActionText, 0x1302, 0});
  p.texts.Set(266, u"");
  p.block->SetRecord(273, {ActionMultimedia, 0x1309, 4});
  for (std::uint16_t id : {1, 2}) {
    MacroRecord& m = p.macros.emplace_back();
    m.SetId(id);
    m.SetName(id == 1 ? u"Zoom 缩放" : u"Copy");
    m.SetPlayMode(id);
    for (int i = 0; i < 4; ++i) m.SetAction(i, {static_cast<std::uint32_t>(10 * i), 0x16E, static_cast<std::uint16_t>(i & 1)});
    m.SetActionCount(4);
  }
  return p;
}

void Reseal(std::vector<std::uint8_t>& image) {
  image[profile_header::kChecksum] = ProfileHeaderChecksum(image.data());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_profile_seeds FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);

  WorkingProfile empty;
  Write(folder, "default.zpf", SerializeProfile(empty));

  WorkingProfile rich = RichProfile();
  const std::vector<std::uint8_t> image = SerializeProfile(rich);
  Write(folder, "rich.zpf", image);

  auto cut = image;  // ends inside the second macro
  cut.resize(kProfileBlockSize + MacroRecord::kSize + 100);
  Write(folder, "truncated.zpf", cut);

  auto surplus = image;
  surplus.insert(surplus.end(), 64, 0xEE);
  Write(folder, "surplus.zpf", surplus);

  // A text offset past the area, an odd one, and a last text without its NUL.
  auto texts = image;
  StoreU32(&texts[kRecordsOffset + 0x3B * KeyAssignment::kSize + 4], 0xFFFFFFF0u);
  StoreU32(&texts[kRecordsOffset + 0x3C * KeyAssignment::kSize + 4], 3);
  texts[texts.size() - 1] = 'x';
  texts[texts.size() - 2] = 'x';
  Write(folder, "odd-texts.zpf", texts);

  // A macro that claims more actions than its record holds.
  auto actions = image;
  StoreU16(&actions[kProfileBlockSize + MacroRecord::kActionCountOffset], 0xFFFF);
  Write(folder, "action-count.zpf", actions);

  auto tooMany = image;  // the header promises 101 macros
  StoreU16(&tooMany[profile_header::kMacroCount], 101);
  Reseal(tooMany);
  Write(folder, "macro-count.zpf", tooMany);

  Write(folder, "header-only.zpf", std::vector<std::uint8_t>(image.begin(), image.begin() + 33));
  return 0;
}
