// Controls of the About box.
#pragma once

#define IDC_ABOUT_TITLE 200
#define IDC_ABOUT_TEXT 201
