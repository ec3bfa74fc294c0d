; The setup's and the uninstaller's own texts, in the installer's two
; languages; Modern UI brings the rest of the pages' texts.

LangString StartProgramText ${LANG_ENGLISH} "Start Zentaric now"
LangString StartProgramText ${LANG_SIMPCHINESE} "立即启动 Zentaric"

LangString NeedAdminText ${LANG_ENGLISH} "Zentaric is installed for every user of this computer, which needs administrator rights. Run the setup again as an administrator."
LangString NeedAdminText ${LANG_SIMPCHINESE} "Zentaric 将为这台电脑的所有用户安装，需要管理员权限。请以管理员身份重新运行安装程序。"

LangString SetupRunsText ${LANG_ENGLISH} "The Zentaric setup is already running."
LangString SetupRunsText ${LANG_SIMPCHINESE} "Zentaric 安装程序已经在运行。"

LangString EndingProgramText ${LANG_ENGLISH} "Ending the running Zentaric..."
LangString EndingProgramText ${LANG_SIMPCHINESE} "正在结束运行中的 Zentaric……"

LangString StillRunningText ${LANG_ENGLISH} "Zentaric is still running and could not be ended. End it with Exit in its tray icon's menu, then choose Retry."
LangString StillRunningText ${LANG_SIMPCHINESE} "Zentaric 仍在运行，无法结束。请在其托盘图标的菜单中选择“退出”，然后点击“重试”。"

LangString DeviceCheckText ${LANG_ENGLISH} "Checking the virtual-input device..."
LangString DeviceCheckText ${LANG_SIMPCHINESE} "正在检查虚拟输入设备……"

LangString FilterText ${LANG_ENGLISH} "Installing the keyboard filter..."
LangString FilterText ${LANG_SIMPCHINESE} "正在安装键盘过滤驱动……"

LangString FilterFailedText ${LANG_ENGLISH} "The keyboard filter was not installed (exit code $0). Zentaric offers to install it when it sees the keyboard."
LangString FilterFailedText ${LANG_SIMPCHINESE} "键盘过滤驱动未能安装（退出代码 $0）。Zentaric 检测到键盘时会再次提示安装。"

LangString UserDataPageText ${LANG_ENGLISH} "Zentaric will be removed. Your profiles (Documents\Zentaric_E) and settings stay unless you tick them below."
LangString UserDataPageText ${LANG_SIMPCHINESE} "将删除 Zentaric。您的配置文件（文档\Zentaric_E）和设置会保留，除非在下面勾选删除。"

LangString UserDataSectionText ${LANG_ENGLISH} "Also remove my profiles and settings"
LangString UserDataSectionText ${LANG_SIMPCHINESE} "同时删除我的配置文件和设置"

LangString NotStartedText ${LANG_ENGLISH} "Zentaric could not be started for you now: no desktop of yours answered. It starts by itself the next time you sign in."
LangString NotStartedText ${LANG_SIMPCHINESE} "现在无法为您启动 Zentaric：您的桌面没有响应。下次登录时它会自动启动。"

LangString StartsAtSignInText ${LANG_ENGLISH} "Zentaric starts the next time you sign in"
LangString StartsAtSignInText ${LANG_SIMPCHINESE} "Zentaric 将在您下次登录时启动"

LangString OtherSessionText ${LANG_ENGLISH} "Zentaric is running for another user of this computer ($1) and cannot be ended from here. Ask them to exit it with Exit in its tray icon's menu, or sign them out, then choose Retry."
LangString OtherSessionText ${LANG_SIMPCHINESE} "Zentaric 正在为这台电脑的另一位用户（$1）运行，无法在此结束。请让该用户在其托盘图标的菜单中选择“退出”，或将其注销，然后点击“重试”。"

LangString ProfilesLeftText ${LANG_ENGLISH} "$0 items of Documents\Zentaric_E could not be removed and stay where they are."
LangString ProfilesLeftText ${LANG_SIMPCHINESE} "文档\Zentaric_E 中有 $0 项无法删除，已保留在原处。"
