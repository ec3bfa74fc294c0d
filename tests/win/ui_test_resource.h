// Resource ids of the window layer's test program.
#pragma once

#define IDI_UI_TEST_IDLE 201
#define IDI_UI_TEST_PLAYING 202
