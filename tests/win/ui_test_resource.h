// Resource ids of the window layer's test program.
#pragma once

#define IDI_UI_TEST_IDLE 201
#define IDI_UI_TEST_PLAYING 202

// A dialog with a report list and two buttons to take the focus.
#define IDD_UI_TEST_LIST 210
#define IDC_UI_TEST_LIST 211
#define IDC_UI_TEST_OTHER 212
