// Menu commands and resources of the viewer program.
#pragma once

#define IDR_VIEWER_MENU 100
#define IDR_VIEWER_ACCEL 101

#define IDM_OPEN_ENTRY 1001
#define IDM_SAVE_SELECTION 1002
#define IDM_SAVE_ALL 1003
#define IDM_PRINT 1004
#define IDM_EXIT 1005
#define IDM_COPY 1010
#define IDM_SELECT_ALL 1011
#define IDM_SORT_DIALOG 1020
#define IDM_SORT_INTERNAL 1021
#define IDM_SORT_NAME 1022
#define IDM_SORT_SIZE 1023
#define IDM_SORT_DATE 1024
#define IDM_SORT_REVERSE 1026
#define IDM_FIND 1027
#define IDM_END_FIND 1028
#define IDM_PROPERTIES 1029
#define IDM_BACK 1007
#define IDM_PRINT_PREVIEW 1008
#define IDM_SHORTCUTS 1031
#define IDD_TEXT_DIALOG 200
#define IDC_DIALOG_TEXT 201
#define IDM_ABOUT 1030
#define IDM_OPEN_ARCHIVE 1006
#define IDM_PARENT_FOLDER 1025
// The recent list: one command per archive, newest first.
#define IDM_RECENT_FIRST 1100
#define RECENT_MAX 6
