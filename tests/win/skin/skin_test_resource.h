// Ids of the skin test program's own dialog.
#pragma once

#define IDD_SKIN_TEST 200
#define IDC_BUTTON_A 301
#define IDC_BUTTON_B 302
#define IDC_BUTTON_C 303
#define IDC_BUTTON_D 304
#define IDC_BUTTON_E 305
#define IDC_LABEL 310
