/*
 * Builds the constant tables that relate key codes, virtual keys, display names, choice-list
 * positions and button ids. Most of them derive from kKeyRows: BuildKeyInfoTable spreads it over
 * 256 key indexes, BuildVirtualKeyTable inverts its virtual-key column, and NameOf lends its names
 * to the multimedia choices. Static assertions check the rows, so two keys on one index stop the
 * build. PhysicalKeyTable and FunctionTable are written out by hand and do not follow changes to
 * kKeyRows. The finished tables are constinit and const: they are ready before any run-time
 * initialiser and need no lock.
 */
#include "model/key_tables.h"

#include <cstddef>
#include <iterator>


namespace zentaric {

namespace {

// One named key. The 256-row KeyInfoTable is folded from this list at compile
// time, so each key is written once with its code next to its data.
struct KeyRow {
  // KeyIndexFromCode folds this to pick the key's table row: 0x1E stays at 0x1E, while 0x135 lands
  // on 0x135 - 0x80 = 0xB5.
  KeyCode code;
  // Points at a string literal, and KeyInfoTable takes over the pointer, so names last as long as
  // the program. Names may repeat, as Right Shift does, and so cannot identify a key.
  const char16_t* name;
  // May repeat between rows: Enter and Num Enter both hold 0x0D. BuildVirtualKeyTable has to
  // settle which of them the reverse lookup returns.
  std::uint8_t vk;
  // Differs from vk only in the rows of the keypad digits and Num . and is not inverted: 0x0C, the
  // alternate of Num 5, leads to no key in VirtualKeyTable.
  std::uint8_t altVk;
  // Below kKeyChoiceCount for keys in the choice list, from 0x8001 up for the others, so one
  // comparison tells the two groups apart. Only the two Right Shift rows share a position.
  std::uint16_t listPosition;
};

constexpr std::uint8_t kNone = kNoVirtualKey;

// clang-format off
constexpr KeyRow kKeyRows[] = {
    // The key choice list, in list order (positions 0..132).
    // code   name                vk    altVk position
    {0x1E,  u"A",               0x41, 0x41,   0},
    {0x30,  u"B",               0x42, 0x42,   1},
    {0x2E,  u"C",               0x43, 0x43,   2},
    {0x20,  u"D",               0x44, 0x44,   3},
    {0x12,  u"E",               0x45, 0x45,   4},
    {0x21,  u"F",               0x46, 0x46,   5},
    {0x22,  u"G",               0x47, 0x47,   6},
    {0x23,  u"H",               0x48, 0x48,   7},
    {0x17,  u"I",               0x49, 0x49,   8},
    {0x24,  u"J",               0x4A, 0x4A,   9},
    {0x25,  u"K",               0x4B, 0x4B,  10},
    {0x26,  u"L",               0x4C, 0x4C,  11},
    {0x32,  u"M",               0x4D, 0x4D,  12},
    {0x31,  u"N",               0x4E, 0x4E,  13},
    {0x18,  u"O",               0x4F, 0x4F,  14},
    {0x19,  u"P",               0x50, 0x50,  15},
    {0x10,  u"Q",               0x51, 0x51,  16},
    {0x13,  u"R",               0x52, 0x52,  17},
    {0x1F,  u"S",               0x53, 0x53,  18},
    {0x14,  u"T",               0x54, 0x54,  19},
    {0x16,  u"U",               0x55, 0x55,  20},
    {0x2F,  u"V",               0x56, 0x56,  21},
    {0x11,  u"W",               0x57, 0x57,  22},
    {0x2D,  u"X",               0x58, 0x58,  23},
    {0x15,  u"Y",               0x59, 0x59,  24},
    {0x2C,  u"Z",               0x5A, 0x5A,  25},
    {0x02,  u"1",               0x31, 0x31,  26},
    {0x03,  u"2",               0x32, 0x32,  27},
    {0x04,  u"3",               0x33, 0x33,  28},
    {0x05,  u"4",               0x34, 0x34,  29},
    {0x06,  u"5",               0x35, 0x35,  30},
    {0x07,  u"6",               0x36, 0x36,  31},
    {0x08,  u"7",               0x37, 0x37,  32},
    {0x09,  u"8",               0x38, 0x38,  33},
    {0x0A,  u"9",               0x39, 0x39,  34},
    {0x0B,  u"0",               0x30, 0x30,  35},
    {0x1C,  u"Enter",           0x0D, 0x0D,  36},
    {0x01,  u"Esc",             0x1B, 0x1B,  37},
    {0x0E,  u"Backspace",       0x08, 0x08,  38},
    {0x0F,  u"Tab",             0x09, 0x09,  39},
    {0x39,  u"Space",           0x20, 0x20,  40},
    {0x0C,  u"-",               0xBD, 0xBD,  41},
    {0x0D,  u"=",               0xBB, 0xBB,  42},
    {0x1A,  u"[",               0xDB, 0xDB,  43},
    {0x1B,  u"]",               0xDD, 0xDD,  44},
    {0x2B,  u"\\",              0xDC, 0xDC,  45},
    {0x27,  u";",               0xBA, 0xBA,  46},
    {0x28,  u"'",               0xDE, 0xDE,  47},
    {0x29,  u"`",               0xC0, 0xC0,  48},
    {0x33,  u",",               0xBC, 0xBC,  49},
    {0x34,  u".",               0xBE, 0xBE,  50},
    {0x35,  u"/",               0xBF, 0xBF,  51},
    {0x3B,  u"F1",              0x70, 0x70,  52},
    {0x3C,  u"F2",              0x71, 0x71,  53},
    {0x3D,  u"F3",              0x72, 0x72,  54},
    {0x3E,  u"F4",              0x73, 0x73,  55},
    {0x3F,  u"F5",              0x74, 0x74,  56},
    {0x40,  u"F6",              0x75, 0x75,  57},
    {0x41,  u"F7",              0x76, 0x76,  58},
    {0x42,  u"F8",              0x77, 0x77,  59},
    {0x43,  u"F9",              0x78, 0x78,  60},
    {0x44,  u"F10",             0x79, 0x79,  61},
    {0x57,  u"F11",             0x7A, 0x7A,  62},
    {0x58,  u"F12",             0x7B, 0x7B,  63},
    {0x137, u"Print Screen",    0x2C, 0x2C,  64},
    {0x54,  u"Sys Req",         0x2C, 0x2C,  65},  // Windows reports Alt+Print Screen as VK_SNAPSHOT
    {0x45,  u"Pause",           0x13, 0x13,  66},
    {0x146, u"Break",           0x03, 0x03,  67},
    {0x152, u"Insert",          0x2D, 0x2D,  68},
    {0x153, u"Delete",          0x2E, 0x2E,  69},
    {0x147, u"Home",            0x24, 0x24,  70},
    {0x14F, u"End",             0x23, 0x23,  71},
    {0x149, u"Page Up",         0x21, 0x21,  72},
    {0x151, u"Page Down",       0x22, 0x22,  73},
    {0x148, u"↑",               0x26, 0x26,  74},
    {0x150, u"↓",               0x28, 0x28,  75},
    {0x14B, u"←",               0x25, 0x25,  76},
    {0x14D, u"→",               0x27, 0x27,  77},
    {0x46,  u"Scroll Lock",     0x91, 0x91,  78},
    {0x3A,  u"Caps Lock",       0x14, 0x14,  79},
    {0x145, u"Num Lock",        0x90, 0x90,  80},
    {0x135, u"Num /",           0x6F, 0x6F,  81},
    {0x37,  u"Num *",           0x6A, 0x6A,  82},
    {0x4A,  u"Num -",           0x6D, 0x6D,  83},
    {0x4E,  u"Num +",           0x6B, 0x6B,  84},
    {0x11C, u"Num Enter",       0x0D, 0x0D,  85},
    // Keypad digits and Num .: the alternate is the key they act as without Num Lock.
    {0x4F,  u"Num 1",           0x61, 0x23,  86},  // End
    {0x50,  u"Num 2",           0x62, 0x28,  87},  // Down
    {0x51,  u"Num 3",           0x63, 0x22,  88},  // Page Down
    {0x4B,  u"Num 4",           0x64, 0x25,  89},  // Left
    {0x4C,  u"Num 5",           0x65, 0x0C,  90},  // Clear
    {0x4D,  u"Num 6",           0x66, 0x27,  91},  // Right
    {0x47,  u"Num 7",           0x67, 0x24,  92},  // Home
    {0x48,  u"Num 8",           0x68, 0x26,  93},  // Up
    {0x49,  u"Num 9",           0x69, 0x21,  94},  // Page Up
    {0x52,  u"Num 0",           0x60, 0x2D,  95},  // Insert
    {0x53,  u"Num .",           0x6E, 0x2E,  96},  // Delete
    // Extra keys of international layouts.
    {0x7D,  u"K14",             kNone, kNone, 97},
    {0x56,  u"K45",             0xE2, 0xE2,  98},
    {0x73,  u"K56",             0xC1, 0xC1,  99},
    {0x7E,  u"K107",            0xC2, 0xC2, 100},
    {0x7B,  u"N-CHG (131)",     0xEB, 0xEB, 101},
    {0x79,  u"CHG (132)",       kNone, kNone, 102},
    {0x70,  u"ROMA (133)",      kNone, kNone, 103},
    {0x71,  u"KL",              0xE9, 0xE9, 104},
    {0x72,  u"KR",              kNone, kNone, 105},
    // Multimedia, browser and launch keys. The keyboard's own multimedia keys
    // report 0xA1, 0xA2, 0xAE, 0xB0, 0xB2, 0xEB, 0xEC, 0xED, which share these rows.
    {0x16B, u"My PC",           0xB6, 0xB6, 106},  // VK_LAUNCH_APP1
    {0x121, u"calculator",      0xB7, 0xB7, 107},  // VK_LAUNCH_APP2
    {0x16C, u"Email",           0xB4, 0xB4, 108},  // VK_LAUNCH_MAIL
    {0x16D, u"Media Player",    0xB5, 0xB5, 109},  // VK_LAUNCH_MEDIA_SELECT
    {0x122, u"Play/Pause",      0xB3, 0xB3, 110},  // VK_MEDIA_PLAY_PAUSE
    {0x124, u"Stop Play",       0xB2, 0xB2, 111},  // VK_MEDIA_STOP
    {0x110, u"Previous",        0xB1, 0xB1, 112},  // VK_MEDIA_PREV_TRACK
    {0x119, u"Next Track",      0xB0, 0xB0, 113},  // VK_MEDIA_NEXT_TRACK
    {0x130, u"V+",              0xAF, 0xAF, 114},  // VK_VOLUME_UP
    {0x12E, u"V-",              0xAE, 0xAE, 115},  // VK_VOLUME_DOWN
    {0x120, u"Mute",            0xAD, 0xAD, 116},  // VK_VOLUME_MUTE
    {0x132, u"homepage",        0xAC, 0xAC, 117},  // VK_BROWSER_HOME
    {0x167, u"WWW Refresh",     0xA8, 0xA8, 118},  // VK_BROWSER_REFRESH
    {0x168, u"WWW Stop",        0xA9, 0xA9, 119},  // VK_BROWSER_STOP
    {0x16A, u"WWW Back up",     0xA6, 0xA6, 120},  // VK_BROWSER_BACK
    {0x169, u"WWW Forward",     0xA7, 0xA7, 121},  // VK_BROWSER_FORWARD
    {0x166, u"WWW Favorite",    0xAB, 0xAB, 122},  // VK_BROWSER_FAVORITES
    {0x165, u"WWW Search",      0xAA, 0xAA, 123},  // VK_BROWSER_SEARCH
    // Modifiers: the plain Ctrl, Shift and Alt carry the left-hand virtual keys.
    {0x15D, u"App",             0x5D, 0x5D, 124},
    {0x1D,  u"Ctrl",            0xA2, 0xA2, 125},
    {0x2A,  u"Shift",           0xA0, 0xA0, 126},
    {0x38,  u"Alt",             0xA4, 0xA4, 127},
    {0x15B, u"Win",             0x5B, 0x5B, 128},
    {0x11D, u"Right Ctrl",      0xA3, 0xA3, 129},
    {0x36,  u"Right Shift",     0xA1, 0xA1, 130},
    {0x138, u"Right Alt",       0xA5, 0xA5, 131},
    {0x15C, u"Right Win",       0x5C, 0x5C, 132},
    // The E0-prefixed shift that some keyboards send around other keys: same
    // name and position as Right Shift, found after 0x36 by a position lookup.
    {0x136, u"Right Shift",     0xA1, 0xA1, 130},

    // Keys outside the choice list. For the special codes 0x16E..0x17E the
    // virtual key is the selector the macro player switches on.
    {0x15E, u"Power",              kNone, kNone, 0x8001},
    {0x15F, u"Sleep",              0x5F, 0x5F, 0x8002},
    {0x163, u"Wake up",            kNone, kNone, 0x8003},
    {0x171, u"Left mouse button",  0x01, 0x01, 0x8004},
    {0x172, u"Right mouse button", 0x02, 0x02, 0x8005},
    {0x173, u"Middle mosue button", 0x04, 0x04, 0x8006},
    {0x170, u"Dblclick",           0x8A, 0x8A, 0x8007},
    {0x16E, u"Turn Left",          0x88, 0x88, 0x8008},
    {0x16F, u"Turn Right",         0x89, 0x89, 0x8009},
    {0x174, u"Narrowing",          0x8B, 0x8B, 0x800A},
    {0x175, u"Widening",           0x8C, 0x8C, 0x800B},
    {0x176, u"Copy",               0x97, 0x97, 0x800C},
    {0x177, u"Cut",                0x98, 0x98, 0x800D},
    {0x178, u"Paste",              0x99, 0x99, 0x800E},
    {0x179, u"Minimize",           0x9A, 0x9A, 0x800F},
    {0x17A, u"Maximize",           0x9B, 0x9B, 0x8010},
    {0x17B, u"startup Word",       0x9C, 0x9C, 0x8011},
    {0x17C, u"startup Excel",      0x9D, 0x9D, 0x8012},
    {0x17D, u"startup PowerPoint", 0x9E, 0x9E, 0x8013},
    {0x17E, u"startup calendar",   0x9F, 0x9F, 0x8014},
    {0x64,  u"F13",                0x7C, 0x7C, 0x8015},
};
// clang-format on

constexpr bool KeyRowsHaveDistinctIndexes() {
  // One flag per possible index; KeyIndexFromCode yields 0..255, so the subscript stays within the
  // array.
  bool used[256] = {};
  for (const KeyRow& row : kKeyRows) {
    // Indexes are compared, not codes, because different codes can meet: 0xA1 and 0x121 both give
    // 0xA1. With both listed, BuildKeyInfoTable would silently keep whichever came later.
    const std::uint16_t index = KeyIndexFromCode(row.code);
    if (used[index]) return false;
    used[index] = true;
  }
  return true;
}
// Evaluated at compile time, so a new key whose slot is already taken stops the build instead of
// replacing another key's data.
static_assert(KeyRowsHaveDistinctIndexes(), "two key rows fold onto the same key index");
// Catches a row added or removed without its constants being changed: 133 choices, 1 second Right
// Shift and 21 outside keys (0x8001..0x8015) make 155 rows. It only counts; a gap or a repeated
// position would pass.
static_assert(std::size(kKeyRows) == kKeyChoiceCount + 1 + (kLastOutsideListPosition - kFirstOutsideListPosition + 1),
              "the choice list, the second Right Shift row and the keys outside the list");

// The result is in key-index order, whatever the order of kKeyRows: all slots first get the no-key
// values, then the named rows overwrite theirs.
constexpr std::array<KeyInfo, 256> BuildKeyInfoTable() {
  std::array<KeyInfo, 256> table{};
  // Must come before the rows are copied. Slots that no row fills keep a non-null name, which
  // RowName needs to build its string view, and kNoListPosition, which FirstRowAt refuses to
  // search for.
  for (KeyInfo& info : table) info = {u"", kNoVirtualKey, kNoVirtualKey, kNoListPosition};
  for (const KeyRow& row : kKeyRows) {
    // Num Lock, 0x145, goes to slot 0xC5, while Pause, 0x45, goes to slot 0x45. No two rows write
    // the same slot, so row order does not matter here.
    table[KeyIndexFromCode(row.code)] = {row.name, row.vk, row.altVk, row.listPosition};
  }
  return table;
}

// The cast loses nothing, since an index is at most 255. VirtualKeyTable entries are one byte wide
// and hold this index, not the key code: 0x146 is stored as 0xC6.
constexpr std::uint8_t IndexOf(KeyCode code) { return static_cast<std::uint8_t>(KeyIndexFromCode(code)); }

// Inverse of the virtual-key column over the choice list (the lowest key index
// wins), then the virtual keys that must land on a particular key.
constexpr std::array<std::uint8_t, 256> BuildVirtualKeyTable() {
  // Entries start at 0, which remains the answer for a virtual key without a key. No row has key
  // index 0, so it cannot be mistaken for a named key.
  std::array<std::uint8_t, 256> table{};
  // Needed besides the table because an unfilled entry is 0: by the index comparison alone, no row
  // could get below it and be stored.
  bool taken[256] = {};
  for (const KeyRow& row : kKeyRows) {
    // Keys outside the list are skipped because their vk may be only a selector, such as 0x8B in
    // the row for 0x174. Rows without a virtual key would otherwise compete for the slot numbered
    // kNoVirtualKey.
    if (row.listPosition >= kKeyChoiceCount || row.vk == kNoVirtualKey) continue;
    const std::uint8_t index = IndexOf(row.code);
    // The winner depends on the indexes, not on row order. For 0xA1, the code 0x36 has index 0x36
    // and its E0 twin 0x136 has 0xB6, so 0x36 is kept.
    if (!taken[row.vk] || index < table[row.vk]) table[row.vk] = index;
    taken[row.vk] = true;
  }
  // The assignments from here on must follow the loop, since they replace what it found. This one
  // and the next agree with the loop's result and keep it fixed if the rows change.
  table[0x03] = IndexOf(0x146);  // VK_CANCEL: Break
  table[0x0D] = IndexOf(0x1C);   // VK_RETURN: Enter, not Num Enter
  // The Shift, Ctrl and Alt rows list 0xA0, 0xA2 and 0xA4, so the loop leaves 0x10..0x12 at 0.
  // With these three lines, 0x10 and 0xA0 both lead to index 0x2A.
  table[0x10] = IndexOf(0x2A);   // VK_SHIFT, VK_CONTROL, VK_MENU without a side: the left keys
  table[0x11] = IndexOf(0x1D);
  table[0x12] = IndexOf(0x38);
  // The lowest-index rule picks Sys Req here, because 0x54 is below 0xB7, the index of 0x137.
  table[0x2C] = IndexOf(0x137);  // VK_SNAPSHOT: Print Screen, not Sys Req
  // Sleep and F13 have positions from 0x8001 up, so the loop skipped them; without these two lines
  // their virtual keys would read as no key.
  table[0x5F] = IndexOf(0x15F);  // VK_SLEEP
  table[0x7C] = IndexOf(0x64);   // VK_F13
  // The keypad virtual keys are their keypad codes; VK_SEPARATOR has no key.
  constexpr KeyCode kKeypad[16] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47,
                                   0x48, 0x49, 0x37, 0x4E, 0x00, 0x4A, 0x53, 0x135};
  // Covers 0x60..0x6F: i = 15 sets 0x6F to 0xB5, the index of 0x135, and the 0x00 at i = 12 leaves
  // 0x6C at no key. The other values equal those the loop took from the rows, but this write comes
  // last, so a changed keypad row needs the same change in kKeypad.
  for (int i = 0; i < 16; ++i) table[0x60 + i] = IndexOf(kKeypad[i]);
  // In the rows, 0x8B and 0x8C occur only as the selectors of Narrowing and Widening, which the
  // loop skipped. Looked up as virtual keys, the same numbers lead to indexes 0xD2 and 0xD3.
  table[0x8B] = IndexOf(0x152);  // Insert
  table[0x8C] = IndexOf(0x153);  // Delete
  // These fold to 0xD4 and 0xD5, where KeyInfoTable holds only its no-key values. A caller gets a
  // nonzero index but finds neither a name nor a list position there.
  table[0x9C] = IndexOf(0x154);  // codes without a named row
  table[0x9D] = IndexOf(0x155);
  return table;
}

// Scans the rows, at compile time when a constinit table calls it. It cannot read KeyInfoTable
// instead: an array that is constinit const but not constexpr is not usable in a constant
// expression.
constexpr const char16_t* NameOf(KeyCode code) {
  for (const KeyRow& row : kKeyRows) {
    // Compared by index, so either code of a shared slot finds the name: 0xA1 and 0x121 both give
    // calculator. The indexes are distinct, so the first match is the only one.
    if (KeyIndexFromCode(row.code) == KeyIndexFromCode(code)) return row.name;
  }
  // Reached for a code without a row. A mistyped code in MultimediaCodeTable would therefore still
  // compile, with this as its name.
  return u"";
}

}  // namespace

// Subscript with KeyIndexFromCode, not with a raw code: 0x145 would lie past the end, and its row
// is at 0xC5. constinit makes the build fail if filling the table ever needed run-time work.
constinit const std::array<KeyInfo, 256> KeyInfoTable = BuildKeyInfoTable();

// Subscripted by virtual key; the value is a key index, which KeyCodeFromIndex turns into a code.
// For example, 0x2D gives 0xD2, and 0xD2 + 0x80 = 0x152, Insert.
constinit const std::array<std::uint8_t, 256> VirtualKeyTable = BuildVirtualKeyTable();

// clang-format off
constinit const std::array<PhysicalKey, kPhysicalKeyCount> PhysicalKeyTable = {{
    // row  name                code   button
    /*   0 */ {u"A",            0x1E,  IDC_KEY_A},
    /*   1 */ {u"B",            0x30,  IDC_KEY_B},
    /*   2 */ {u"C",            0x2E,  IDC_KEY_C},
    /*   3 */ {u"D",            0x20,  IDC_KEY_D},
    /*   4 */ {u"E",            0x12,  IDC_KEY_E},
    /*   5 */ {u"F",            0x21,  IDC_KEY_F},
    /*   6 */ {u"G",            0x22,  IDC_KEY_G},
    /*   7 */ {u"H",            0x23,  IDC_KEY_H},
    /*   8 */ {u"I",            0x17,  IDC_KEY_I},
    /*   9 */ {u"J",            0x24,  IDC_KEY_J},
    /*  10 */ {u"K",            0x25,  IDC_KEY_K},
    /*  11 */ {u"L",            0x26,  IDC_KEY_L},
    /*  12 */ {u"M",            0x32,  IDC_KEY_M},
    /*  13 */ {u"N",            0x31,  IDC_KEY_N},
    /*  14 */ {u"O",            0x18,  IDC_KEY_O},
    /*  15 */ {u"P",            0x19,  IDC_KEY_P},
    /*  16 */ {u"Q",            0x10,  IDC_KEY_Q},
    /*  17 */ {u"R",            0x13,  IDC_KEY_R},
    /*  18 */ {u"S",            0x1F,  IDC_KEY_S},
    /*  19 */ {u"T",            0x14,  IDC_KEY_T},
    /*  20 */ {u"U",            0x16,  IDC_KEY_U},
    /*  21 */ {u"V",            0x2F,  IDC_KEY_V},
    /*  22 */ {u"W",            0x11,  IDC_KEY_W},
    /*  23 */ {u"X",            0x2D,  IDC_KEY_X},
    /*  24 */ {u"Y",            0x15,  IDC_KEY_Y},
    /*  25 */ {u"Z",            0x2C,  IDC_KEY_Z},
    /*  26 */ {u"1",            0x02,  IDC_KEY_1},
    /*  27 */ {u"2",            0x03,  IDC_KEY_2},
    /*  28 */ {u"3",            0x04,  IDC_KEY_3},
    /*  29 */ {u"4",            0x05,  IDC_KEY_4},
    /*  30 */ {u"5",            0x06,  IDC_KEY_5},
    /*  31 */ {u"6",            0x07,  IDC_KEY_6},
    /*  32 */ {u"7",            0x08,  IDC_KEY_7},
    /*  33 */ {u"8",            0x09,  IDC_KEY_8},
    /*  34 */ {u"9",            0x0A,  IDC_KEY_9},
    /*  35 */ {u"0",            0x0B,  IDC_KEY_0},
    /*  36 */ {u"Enter",        0x1C,  IDC_KEY_ENTER},
    /*  37 */ {u"Esc",          0x01,  IDC_KEY_ESC},
    /*  38 */ {u"Backspace",    0x0E,  IDC_KEY_BACKSPACE},
    /*  39 */ {u"Tab",          0x0F,  IDC_KEY_TAB},
    /*  40 */ {u"Space",        0x39,  IDC_KEY_SPACE},
    /*  41 */ {u"-",            0x0C,  IDC_KEY_MINUS},
    /*  42 */ {u"=",            0x0D,  IDC_KEY_EQUALS},
    /*  43 */ {u"[",            0x1A,  IDC_KEY_LEFT_BRACKET},
    /*  44 */ {u"]",            0x1B,  IDC_KEY_RIGHT_BRACKET},
    /*  45 */ {u"\\",           0x2B,  IDC_KEY_BACKSLASH},
    /*  46 */ {u";",            0x27,  IDC_KEY_SEMICOLON},
    /*  47 */ {u"'",            0x28,  IDC_KEY_QUOTE},
    /*  48 */ {u"`",            0x29,  IDC_KEY_GRAVE},
    /*  49 */ {u",",            0x33,  IDC_KEY_COMMA},
    /*  50 */ {u".",            0x34,  IDC_KEY_PERIOD},
    /*  51 */ {u"/",            0x35,  IDC_KEY_SLASH},
    /*  52 */ {u"F1",           0x3B,  IDC_KEY_F1},
    /*  53 */ {u"F2",           0x3C,  IDC_KEY_F2},
    /*  54 */ {u"F3",           0x3D,  IDC_KEY_F3},
    /*  55 */ {u"F4",           0x3E,  IDC_KEY_F4},
    /*  56 */ {u"F5",           0x3F,  IDC_KEY_F5},
    /*  57 */ {u"F6",           0x40,  IDC_KEY_F6},
    /*  58 */ {u"F7",           0x41,  IDC_KEY_F7},
    /*  59 */ {u"F8",           0x42,  IDC_KEY_F8},
    /*  60 */ {u"F9",           0x43,  IDC_KEY_F9},
    /*  61 */ {u"F10",          0x44,  IDC_KEY_F10},
    /*  62 */ {u"F11",          0x57,  IDC_KEY_F11},
    /*  63 */ {u"F12",          0x58,  IDC_KEY_F12},
    /*  64 */ {u"Print Screen", 0x137, IDC_KEY_PRINT_SCREEN},
    /*  65 */ {u"Pause",        0x45,  IDC_KEY_PAUSE},
    /*  66 */ {u"Insert",       0x152, IDC_KEY_INSERT},
    /*  67 */ {u"Delete",       0x153, IDC_KEY_DELETE},
    /*  68 */ {u"Home",         0x147, IDC_KEY_HOME},
    /*  69 */ {u"End",          0x14F, IDC_KEY_END},
    /*  70 */ {u"Page Up",      0x149, IDC_KEY_PAGE_UP},
    /*  71 */ {u"Page Down",    0x151, IDC_KEY_PAGE_DOWN},
    /*  72 */ {u"↑",            0x148, IDC_KEY_UP},
    /*  73 */ {u"↓",            0x150, IDC_KEY_DOWN},
    /*  74 */ {u"←",            0x14B, IDC_KEY_LEFT},
    /*  75 */ {u"→",            0x14D, IDC_KEY_RIGHT},
    /*  76 */ {u"Scroll Lock",  0x46,  IDC_KEY_SCROLL_LOCK},
    /*  77 */ {u"Caps Lock",    0x3A,  IDC_KEY_CAPS_LOCK},
    /*  78 */ {u"App",          0x15D, IDC_KEY_APP},
    /*  79 */ {u"Ctrl",         0x1D,  IDC_KEY_CTRL},
    /*  80 */ {u"Right Ctrl",   0x11D, IDC_KEY_RIGHT_CTRL},
    /*  81 */ {u"Shift",        0x2A,  IDC_KEY_SHIFT},
    /*  82 */ {u"Right Shift",  0x36,  IDC_KEY_RIGHT_SHIFT},
    /*  83 */ {u"Alt",          0x38,  IDC_KEY_ALT},
    /*  84 */ {u"Right Alt",    0x138, IDC_KEY_RIGHT_ALT},
    /*  85 */ {u"Win",          0x15B, IDC_KEY_WIN},
    /*  86 */ {u"Right Win",    0x15C, IDC_KEY_RIGHT_WIN},
    /*  87 */ {u"Num 1",        0x4F,  IDC_KEY_NUM_1},
    /*  88 */ {u"Num 2",        0x50,  IDC_KEY_NUM_2},
    /*  89 */ {u"Num 3",        0x51,  IDC_KEY_NUM_3},
    /*  90 */ {u"Num 4",        0x4B,  IDC_KEY_NUM_4},
    /*  91 */ {u"Num 5",        0x4C,  IDC_KEY_NUM_5},
    /*  92 */ {u"Num 6",        0x4D,  IDC_KEY_NUM_6},
    /*  93 */ {u"Num 7",        0x47,  IDC_KEY_NUM_7},
    /*  94 */ {u"Num 8",        0x48,  IDC_KEY_NUM_8},
    /*  95 */ {u"Num 9",        0x49,  IDC_KEY_NUM_9},
    /*  96 */ {u"Num 0",        0x52,  IDC_KEY_NUM_0},
    /*  97 */ {u"Num Lock",     0x145, IDC_KEY_NUM_LOCK},
    /*  98 */ {u"Num Enter",    0x11C, IDC_KEY_NUM_ENTER},
    /*  99 */ {u"Num .",        0x53,  IDC_KEY_NUM_DECIMAL},
    /* 100 */ {u"Num /",        0x135, IDC_KEY_NUM_DIVIDE},
    /* 101 */ {u"Num *",        0x37,  IDC_KEY_NUM_MULTIPLY},
    /* 102 */ {u"Num -",        0x4A,  IDC_KEY_NUM_SUBTRACT},
    /* 103 */ {u"Num +",        0x4E,  IDC_KEY_NUM_ADD},
    /* 104 */ {u"K45",          0x56,  IDC_KEY_K45},
    /* 105 */ {u"K56",          0x73,  IDC_KEY_K56},
    /* 106 */ {u"K107",         0x7E,  IDC_KEY_K107},
    /* 107 */ {u"calculator",   0xA1,  IDC_KEY_CALCULATOR},
    /* 108 */ {u"Play/Pause",   0xA2,  IDC_KEY_PLAY_PAUSE},
    /* 109 */ {u"V-",           0xAE,  IDC_KEY_VOLUME_DOWN},
    /* 110 */ {u"V+",           0xB0,  IDC_KEY_VOLUME_UP},
    /* 111 */ {u"homepage",     0xB2,  IDC_KEY_HOMEPAGE},
    /* 112 */ {u"Media Player", 0xED,  IDC_KEY_MEDIA_PLAYER},
    /* 113 */ {u"My PC",        0xEB,  IDC_KEY_MY_PC},
    /* 114 */ {u"Email",        0xEC,  IDC_KEY_EMAIL},
}};
// clang-format on

// The multimedia choices take their names from the key rows so the two never drift apart.
constinit const std::array<MultimediaCode, kMultimediaCount> MultimediaCodeTable = {{
    {0x16D, NameOf(0x16D)},  //  0 Media Player
    {0x122, NameOf(0x122)},  //  1 Play/Pause
    {0x124, NameOf(0x124)},  //  2 Stop Play
    {0x110, NameOf(0x110)},  //  3 Previous
    {0x119, NameOf(0x119)},  //  4 Next Track
    {0x12E, NameOf(0x12E)},  //  5 V-
    {0x130, NameOf(0x130)},  //  6 V+
    {0x120, NameOf(0x120)},  //  7 Mute
    {0x132, NameOf(0x132)},  //  8 homepage
    {0x167, NameOf(0x167)},  //  9 WWW Refresh
    {0x168, NameOf(0x168)},  // 10 WWW Stop
    {0x16A, NameOf(0x16A)},  // 11 WWW Back up
    {0x169, NameOf(0x169)},  // 12 WWW Forward
    {0x166, NameOf(0x166)},  // 13 WWW Favorite
    {0x165, NameOf(0x165)},  // 14 WWW Search
    {0x16B, NameOf(0x16B)},  // 15 My PC
    {0x121, NameOf(0x121)},  // 16 calculator
    {0x16C, NameOf(0x16C)},  // 17 Email
}};

// The subscript is the number a function assignment stores, so the order must match
// Dispatcher::RunFunction: 0..8 follow kCtrlLetters there (entry 2 sends Ctrl+Z), 9 and 10 turn
// the wheel by -1 and 1 with Ctrl held, 11 and 12 minimize and maximize. Moving an entry here
// changes the name that goes with a stored number, but not its action. A list shorter than
// kFunctionCount would compile and leave null pointers at its end.
constinit const std::array<const char16_t*, kFunctionCount> FunctionTable = {
    u"Open",        //  0
    u"New",         //  1
    u"revocation",  //  2
    u"Save",        //  3
    u"Copy",        //  4
    u"Cut",         //  5
    u"Paste",       //  6
    u"Search",      //  7
    u"Select All",  //  8
    u"narrowing",   //  9
    u"widening",    // 10
    u"Minimize",    // 11
    u"Maximize",    // 12
};

}  // namespace zentaric
