// Resource and control numbers of the error-report dialog, shared by its resource script and code.
#pragma once

#define IDD_ERROR_REPORT 199
#define IDC_ERROR_DONT_SEND 200
#define IDC_ERROR_MESSAGE 201
#define IDC_ERROR_SEND 202
#define IDC_ERROR_DETAILS 203
