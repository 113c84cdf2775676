/* Names and numbers of the engine's resources, shared by the resource script and
   the code. Only preprocessor definitions, so the resource compiler reads it too. */
#pragma once

/* Dialog templates, named by strings. */
#define PROGRESS_DIALOG_NAME "KXARCHID_PRCENT_DLG"
#define SORT_DIALOG_NAME "KXA_ARCSORTDLG"
#define OVERWRITE_DIALOG_NAME "KXA_OVERWRITEDLG"

/* Controls of the progress dialog (the Cancel button is IDCANCEL, 2). */
#define IDC_PROGRESS_BAR 105
#define IDC_PROGRESS_NAME 106
#define IDC_PROGRESS_COUNT 107  /* "N of M" of the whole command */
#define IDC_PROGRESS_WHOLE 108  /* the whole command's bar */

/* Controls of the overwrite question (Yes IDYES, No IDNO, Cancel IDCANCEL; the
   two answers for all files are OVERWRITE_BUTTON_YES_TO_ALL and
   OVERWRITE_BUTTON_NO_TO_ALL of the protocol header, repeated here for the
   resource compiler). */
#define IDC_OVERWRITE_TEXT 110
#define OVERWRITE_YES_TO_ALL 12
#define OVERWRITE_NO_TO_ALL 13

/* Controls of the sort dialog (OK is IDOK, 1; Cancel is IDCANCEL, 2). */
#define IDC_SORT_INTERNAL 201
#define IDC_SORT_NAME 102
#define IDC_SORT_DATETIME 103
#define IDC_SORT_SIZE 100
#define IDC_SORT_GROUP 202
#define IDC_SORT_HELP 203
#define IDC_SORT_DESCENDING 204

/* String table. */
#define IDS_SAVE_SELECTION 1
#define IDS_SAVE_ALL 2
#define IDS_HELP 3
#define IDS_SORT 4
#define IDS_DECOMPRESSING 36
#define IDS_COMMAND_RUNNING 37
#define IDS_SAVE_REPORT 38
#define IDS_SAVE_REPORT_MORE 39
#define IDS_PROGRESS_COUNT 40
#define IDS_SAME_NAME_OTHER_CASE 41
