// Profile numbers, the names of their files, and the profile menu that lists
// them with the active one checked.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ports/profile_ui.h"

namespace zentaric {

// -1 is the default profile (in memory only); 0, 1 and 2 are the user
// profiles. Higher numbers, which the profile dialog can store, are handled
// like user profiles; every negative number means the default profile.
using ProfileNumber = int;
inline constexpr ProfileNumber kDefaultProfile = -1;
inline constexpr int kUserProfileCount = 3;

// "$Profile" and n + 1: $Profile1 to $Profile3 for the user profiles,
// $Profile0 for the default profile (a file that is never created).
std::u16string ProfileFileName(ProfileNumber n);

inline constexpr std::u16string_view kDefaultProfileItemText = u"<默认情景模式>";
inline constexpr std::u16string_view kProfileTooltipPrefix = u"当前情景模式: ";
inline constexpr int kDefaultProfileCommand = 9000;
inline constexpr int kFirstUserProfileCommand = 9001;
inline constexpr int kLastProfileCommand = 9200;

// The profile a menu command selects: 9000 the default profile, 9001 + n
// profile n; nullopt for commands outside 9000 to 9200.
std::optional<ProfileNumber> ProfileForMenuCommand(int command);

// The default item, a separator and one item per user profile, the active
// profile's item checked. A profile beyond the menu's items checks nothing
// and is named by its file name on the button.
ProfileMenu MakeProfileMenu(ProfileNumber active);

}  // namespace zentaric
