/*
 * Turns profile numbers into file names, menu commands and a ready-made menu description. The
 * three share one offset scheme, in which -1 is the default profile.
 */
#include "profiles/profile_menu.h"

#include <cstdint>

namespace zentaric {

std::u16string ProfileFileName(ProfileNumber n) {
  // 64-bit, so the largest number the registry can hold still gets its name.
  const std::string digits = std::to_string(std::int64_t{n} + 1);
  return u"$Profile" + std::u16string(digits.begin(), digits.end());
}

std::optional<ProfileNumber> ProfileForMenuCommand(int command) {
  if (command < kDefaultProfileCommand || command > kLastProfileCommand) return std::nullopt;
  // 9000 gives -1 and 9200 gives 199, so commands beyond the three listed items are accepted too.
  return command - kFirstUserProfileCommand;
}

ProfileMenu MakeProfileMenu(ProfileNumber active) {
  ProfileMenu menu;
  menu.items.push_back({false, kDefaultProfileCommand, std::u16string(kDefaultProfileItemText)});
  menu.items.push_back({true, 0, {}});
  for (int i = 0; i < kUserProfileCount; ++i) {
    menu.items.push_back({false, kFirstUserProfileCommand + i, ProfileFileName(i)});
  }

  if (active < 0) {
    menu.checkedPosition = 0;
  } else if (active < kUserProfileCount) {
    // The default item and the separator take positions 0 and 1, so profile 1 is checked at
    // position 3. Profile 5 checks nothing and gets the caption "$Profile6".
    menu.checkedPosition = active + 2;
  }
  menu.caption = menu.checkedPosition ? menu.items[*menu.checkedPosition].text : ProfileFileName(active);
  menu.tooltip = std::u16string(kProfileTooltipPrefix) + menu.caption;
  return menu;
}

}  // namespace zentaric
