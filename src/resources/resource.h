/*
 * Resource ids of the three programs: Zentaric (zentaric.rc), the Velmarch
 * watcher (velmarch.rc) and drvsetup (drvsetup.rc). Read by windres as well
 * as by C++, so it holds nothing but plain #defines.
 *
 * Control ids are per dialog: the same number means different controls in
 * different dialogs (1008 is Test in the main window and Load in the profile
 * dialog), hence the dialog prefix on every control name.
 */
#pragma once

/* Zentaric: dialogs, menus, icons, strings. */
#define IDD_ABOUTBOX          100
#define IDS_ABOUTBOX          101  /* "&About..." on the system menu */
#define IDD_MAIN              102
#define IDR_MAINFRAME         128  /* window icon; tray icon while no keyboard is served */
#define IDD_PROFILE           131
#define IDD_COMPOSITE         134
#define IDR_TRAY_MENU         140  /* also the tray icon's id */
#define IDI_TRAY_SERVED       141  /* the filter driver serves a keyboard */
#define IDI_TRAY_PLAYING      142  /* a macro is playing */
#define IDR_BUTTON_MENU       144

/* System menu item that opens the About window; the system menu reserves
   the low four bits, so 16 to 31 all mean About. */
#define IDM_ABOUTBOX          0x0010

/* Menu commands (tray menu 140 and button menu 144). */
#define ID_MENU_OPEN          32771
#define ID_MENU_ABOUT         32773
#define ID_MENU_EXIT          32774
#define ID_MENU_STOP_MACRO    32775
#define ID_MENU_IMPORT        32776
#define ID_MENU_EXPORT        32777
#define ID_MENU_CLOSE         32779

/* About window (dialog 100). */
#define IDC_ABOUT_ICON        1001
#define IDC_ABOUT_PRODUCT     1002
#define IDC_ABOUT_LINK        1124  /* hidden; carries the maker link */

/* Main window (dialog 102), besides the key buttons below. */
#define IDC_MAIN_G1           1000
#define IDC_MAIN_G2           1001
#define IDC_MAIN_G3           1002
#define IDC_MAIN_G4           1003
#define IDC_MAIN_G5           1004
#define IDC_MAIN_G6           1140
#define IDC_MAIN_G7           1141
#define IDC_MAIN_G8           1142
#define IDC_MAIN_G9           1143
#define IDC_MAIN_PROFILES     1005  /* opens the profile dialog */
#define IDC_MAIN_APPLY        1006
#define IDC_MAIN_MACRO        1007  /* key editor in its macro-only form */
#define IDC_MAIN_TEST         1008  /* hidden, disabled */
#define IDC_MAIN_DYNAMIC_MENU 1009  /* hidden; the tray's single click lands here */
#define IDC_MAIN_D1           1016
#define IDC_MAIN_D2           1017
#define IDC_MAIN_D3           1018
#define IDC_MAIN_D4           1019
#define IDC_MAIN_D5           1020
#define IDC_MAIN_D6           1021
#define IDC_MAIN_SPARE        1057  /* hidden */
#define IDC_MAIN_LINK         1121
#define IDC_MAIN_HELP         1122
#define IDC_MAIN_MINIMIZE     1123
#define IDC_MAIN_CLOSE        1124
#define IDC_MAIN_LOCK_CAPS    1125
#define IDC_MAIN_LOCK_NUM     1126
#define IDC_MAIN_LOCK_SCROLL  1127
#define IDC_MAIN_LOCK_AB      1128  /* macro-light (G-key bank) indicator */
#define IDC_MAIN_FLIP0        1129  /* Flip indicator */
#define IDC_MAIN_FLIP1        1130
#define IDC_MAIN_FLIP2        1131
#define IDC_MAIN_LEFT_ARROW   1132
#define IDC_MAIN_RIGHT_ARROW  1133
#define IDC_MAIN_VERSION      1134
#define IDC_MAIN_PROFILE1     1135
#define IDC_MAIN_PROFILE2     1136
#define IDC_MAIN_PROFILE3     1137
#define IDC_MAIN_DEFAULT      1138  /* restores the default assignments */
#define IDC_MAIN_MENU         1139  /* shows the button menu */

/* Key buttons of the main window, one per physical key, in the order of
   PhysicalKeyTable (src/model/key_tables.cpp), whose button ids these are. */
#define IDC_KEY_A             1058  /* A */
#define IDC_KEY_B             1075  /* B */
#define IDC_KEY_C             1073  /* C */
#define IDC_KEY_D             1060  /* D */
#define IDC_KEY_E             1046  /* E */
#define IDC_KEY_F             1061  /* F */
#define IDC_KEY_G             1062  /* G */
#define IDC_KEY_H             1063  /* H */
#define IDC_KEY_I             1051  /* I */
#define IDC_KEY_J             1064  /* J */
#define IDC_KEY_K             1065  /* K */
#define IDC_KEY_L             1066  /* L */
#define IDC_KEY_M             1077  /* M */
#define IDC_KEY_N             1076  /* N */
#define IDC_KEY_O             1052  /* O */
#define IDC_KEY_P             1053  /* P */
#define IDC_KEY_Q             1044  /* Q */
#define IDC_KEY_R             1047  /* R */
#define IDC_KEY_S             1059  /* S */
#define IDC_KEY_T             1048  /* T */
#define IDC_KEY_U             1050  /* U */
#define IDC_KEY_V             1074  /* V */
#define IDC_KEY_W             1045  /* W */
#define IDC_KEY_X             1072  /* X */
#define IDC_KEY_Y             1049  /* Y */
#define IDC_KEY_Z             1071  /* Z */
#define IDC_KEY_1             1030  /* 1 */
#define IDC_KEY_2             1031  /* 2 */
#define IDC_KEY_3             1032  /* 3 */
#define IDC_KEY_4             1033  /* 4 */
#define IDC_KEY_5             1034  /* 5 */
#define IDC_KEY_6             1035  /* 6 */
#define IDC_KEY_7             1036  /* 7 */
#define IDC_KEY_8             1037  /* 8 */
#define IDC_KEY_9             1038  /* 9 */
#define IDC_KEY_0             1039  /* 0 */
#define IDC_KEY_ENTER         1070  /* Enter */
#define IDC_KEY_ESC           1022  /* Esc */
#define IDC_KEY_BACKSPACE     1043  /* Backspace */
#define IDC_KEY_TAB           1056  /* Tab */
#define IDC_KEY_SPACE         1090  /* Space */
#define IDC_KEY_MINUS         1040  /* - */
#define IDC_KEY_EQUALS        1041  /* = */
#define IDC_KEY_LEFT_BRACKET  1054  /* [ */
#define IDC_KEY_RIGHT_BRACKET 1055  /* ] */
#define IDC_KEY_BACKSLASH     1042  /* \ */
#define IDC_KEY_SEMICOLON     1067  /* ; */
#define IDC_KEY_QUOTE         1068  /* ' */
#define IDC_KEY_GRAVE         1029  /* ` */
#define IDC_KEY_COMMA         1078  /* , */
#define IDC_KEY_PERIOD        1079  /* . */
#define IDC_KEY_SLASH         1080  /* / */
#define IDC_KEY_F1            1010  /* F1 */
#define IDC_KEY_F2            1011  /* F2 */
#define IDC_KEY_F3            1012  /* F3 */
#define IDC_KEY_F4            1013  /* F4 */
#define IDC_KEY_F5            1014  /* F5 */
#define IDC_KEY_F6            1015  /* F6 */
#define IDC_KEY_F7            1023  /* F7 */
#define IDC_KEY_F8            1024  /* F8 */
#define IDC_KEY_F9            1025  /* F9 */
#define IDC_KEY_F10           1026  /* F10 */
#define IDC_KEY_F11           1027  /* F11 */
#define IDC_KEY_F12           1028  /* F12 */
#define IDC_KEY_PRINT_SCREEN  1091  /* Print Screen */
#define IDC_KEY_PAUSE         1093  /* Pause */
#define IDC_KEY_INSERT        1094  /* Insert */
#define IDC_KEY_DELETE        1097  /* Delete */
#define IDC_KEY_HOME          1095  /* Home */
#define IDC_KEY_END           1098  /* End */
#define IDC_KEY_PAGE_UP       1096  /* Page Up */
#define IDC_KEY_PAGE_DOWN     1099  /* Page Down */
#define IDC_KEY_UP            1103  /* ↑ */
#define IDC_KEY_DOWN          1101  /* ↓ */
#define IDC_KEY_LEFT          1100  /* ← */
#define IDC_KEY_RIGHT         1102  /* → */
#define IDC_KEY_SCROLL_LOCK   1092  /* Scroll Lock */
#define IDC_KEY_CAPS_LOCK     1069  /* Caps Lock */
#define IDC_KEY_APP           1088  /* App */
#define IDC_KEY_CTRL          1083  /* Ctrl */
#define IDC_KEY_RIGHT_CTRL    1089  /* Right Ctrl */
#define IDC_KEY_SHIFT         1082  /* Shift */
#define IDC_KEY_RIGHT_SHIFT   1081  /* Right Shift */
#define IDC_KEY_ALT           1085  /* Alt */
#define IDC_KEY_RIGHT_ALT     1086  /* Right Alt */
#define IDC_KEY_WIN           1084  /* Win */
#define IDC_KEY_RIGHT_WIN     1087  /* Right Win */
#define IDC_KEY_NUM_1         1115  /* Num 1 */
#define IDC_KEY_NUM_2         1116  /* Num 2 */
#define IDC_KEY_NUM_3         1117  /* Num 3 */
#define IDC_KEY_NUM_4         1112  /* Num 4 */
#define IDC_KEY_NUM_5         1113  /* Num 5 */
#define IDC_KEY_NUM_6         1114  /* Num 6 */
#define IDC_KEY_NUM_7         1108  /* Num 7 */
#define IDC_KEY_NUM_8         1109  /* Num 8 */
#define IDC_KEY_NUM_9         1110  /* Num 9 */
#define IDC_KEY_NUM_0         1120  /* Num 0 */
#define IDC_KEY_NUM_LOCK      1104  /* Num Lock */
#define IDC_KEY_NUM_ENTER     1118  /* Num Enter */
#define IDC_KEY_NUM_DECIMAL   1119  /* Num . */
#define IDC_KEY_NUM_DIVIDE    1105  /* Num / */
#define IDC_KEY_NUM_MULTIPLY  1106  /* Num * */
#define IDC_KEY_NUM_SUBTRACT  1107  /* Num - */
#define IDC_KEY_NUM_ADD       1111  /* Num + */
#define IDC_KEY_K45           1144  /* K45 */
#define IDC_KEY_K56           1145  /* K56 */
#define IDC_KEY_K107          1146  /* K107 */
#define IDC_KEY_CALCULATOR    1150  /* calculator */
#define IDC_KEY_PLAY_PAUSE    1152  /* Play/Pause */
#define IDC_KEY_VOLUME_DOWN   1153  /* V- */
#define IDC_KEY_VOLUME_UP     1154  /* V+ */
#define IDC_KEY_HOMEPAGE      1147  /* homepage */
#define IDC_KEY_MEDIA_PLAYER  1151  /* Media Player */
#define IDC_KEY_MY_PC         1149  /* My PC */
#define IDC_KEY_EMAIL         1148  /* Email */

/* Profile dialog (dialog 131). */
#define IDC_PROFILE_LIST      1007
#define IDC_PROFILE_LOAD      1008
#define IDC_PROFILE_ADD       1010
#define IDC_PROFILE_DELETE    1011
#define IDC_PROFILE_APPLY     1012
#define IDC_PROFILE_LINKS     1170  /* the selected row's linked programs */
#define IDC_PROFILE_LINK_FILE 1171  /* links a program chosen as a file */
#define IDC_PROFILE_LINK_WINDOW 1172  /* links the program of a running window */
#define IDC_PROFILE_UNLINK    1173

/* Key editor (dialog 134). */
#define IDC_EDITOR_APPLY           1015
#define IDC_EDITOR_MACRO_ADD       1017
#define IDC_EDITOR_MACRO_DELETE    1018
#define IDC_EDITOR_ACTION_LIST     1019
#define IDC_EDITOR_RECORD          1020
#define IDC_EDITOR_ACTION_DELETE   1021
#define IDC_EDITOR_ACTION_CLEAR    1022
#define IDC_EDITOR_MOVE_TOP        1023
#define IDC_EDITOR_MOVE_UP         1024
#define IDC_EDITOR_MOVE_DOWN       1025
#define IDC_EDITOR_MOVE_BOTTOM     1026
#define IDC_EDITOR_RECORD_DELAY    1027
#define IDC_EDITOR_MODE_KEY        1028
#define IDC_EDITOR_MODE_MACRO      1029
#define IDC_EDITOR_MODE_MEDIA      1030
#define IDC_EDITOR_MODE_FUNCTION   1031
#define IDC_EDITOR_CLEAR           1032
#define IDC_EDITOR_MASK            1033
#define IDC_EDITOR_TEST            1008  /* hidden, disabled */
#define IDC_EDITOR_CYCLES          1125
#define IDC_EDITOR_MACRO_LIST      1126
#define IDC_EDITOR_KEY_INPUT       1127
#define IDC_EDITOR_MEDIA_SELECT    1128
#define IDC_EDITOR_FUNCTION_SELECT 1129
#define IDC_EDITOR_CYCLES_LABEL    1130
#define IDC_EDITOR_TITLE           1131
#define IDC_EDITOR_OSK             1132
#define IDC_EDITOR_RECORD_DELAY_LABEL 1133

/* Velmarch, the watcher. */
#define IDS_VELMARCH_TITLE    103  /* window title */
#define IDS_VELMARCH_CLASS    109  /* window class name */
#define IDI_VELMARCH          107  /* large icon */
#define IDI_VELMARCH_SMALL    108

/* drvsetup, the driver-install aid. */
#define IDI_DRVSETUP          128
