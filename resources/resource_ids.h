// Identifiers of the program's resources, shared by the resource script, the Win32 shell and the
// portable core. Plain #defines only: the resource compiler reads this file as well, and it
// includes no Windows header.
#ifndef ZEMBRIN_RESOURCE_IDS_H
#define ZEMBRIN_RESOURCE_IDS_H

// Icons, bitmaps and the cursor.
#define IDI_PROGRAM 101  // the program's mark: class icon, About box
#define IDI_NETWORK 102  // notification-area icon and the image of every list row
#define IDCUR_LINK 103   // the hand shown over links
#define IDB_TOOLBAR 104  // toolbar strip: find, save, copy, properties, exit
#define IDB_SORT_UP 133
#define IDB_SORT_DOWN 134

// Menus and the accelerator table.
#define IDR_MAIN_MENU 102
#define IDR_ACCELERATORS 103
#define IDR_LIST_MENU 104
#define IDR_TRAY_MENU 109

// Dialogs.
#define IDD_PROPERTIES 105
#define IDD_CRASH 107
#define IDD_ABOUT 112
#define IDD_COLUMNS 1096

// Commands of the menus, the toolbar and the accelerators.
#define IDM_SAVE_SELECTED 40001
#define IDM_EXIT 40002
#define IDM_ABOUT 40003
#define IDM_REFRESH 40004
#define IDM_SHOW_GRID 40005
#define IDM_HTML_REPORT_ALL 40006
#define IDM_SELECT_ALL 40007
#define IDM_COPY_SELECTED 40008
#define IDM_PROPERTIES 40009
#define IDM_HTML_REPORT_SELECTED 40010
#define IDM_CHOOSE_COLUMNS 40011
#define IDM_AUTO_SIZE_COLUMNS 40012
#define IDM_FIND 40014
#define IDM_DESELECT_ALL 40015
#define IDM_SHOW_INFO_TIP 40022
#define IDM_SORT_ON_UPDATE 40023
#define IDM_MARK_BEST_NETWORK 40024
#define IDM_TRAY_ICON 40025
#define IDM_OPEN_WINDOW 40026
#define IDM_BEEP_ON_NEW_NETWORK 40032
#define IDM_RESTART_SERVICE 40033
#define IDM_UPDATE_RATE_BASE 41100  // + UpdateRate (1 high, 2 medium, 3 low)
#define IDM_UPDATE_RATE_HIGH 41101
#define IDM_UPDATE_RATE_MEDIUM 41102
#define IDM_UPDATE_RATE_LOW 41103

// Controls of the properties dialog (105).
#define IDC_PROPERTIES_VALUE 1000  // hidden prototype of the value boxes
#define IDC_PROPERTIES_LABEL 1001  // hidden prototype of the labels

// Controls of the crash report dialog (107).
#define IDC_CRASH_COPY 3
#define IDC_CRASH_REPORT 1002
#define IDC_CRASH_INTRO 1003
#define IDC_CRASH_ADVICE 1004

// Controls of the About box (112).
#define IDC_ABOUT_PRODUCT 1002
#define IDC_ABOUT_LINK 1004
#define IDC_ABOUT_TRANSLATION_LABEL 1005
#define IDC_ABOUT_TRANSLATOR 1006
#define IDC_ABOUT_ICON 65535

// Controls of the column settings dialog (1096).
#define IDC_COLUMNS_HINT 1000
#define IDC_COLUMNS_LIST 1001
#define IDC_COLUMNS_WIDTH_LABEL 1002
#define IDC_COLUMNS_MOVE_UP 1003
#define IDC_COLUMNS_MOVE_DOWN 1004
#define IDC_COLUMNS_WIDTH 1005
#define IDC_COLUMNS_SHOW 1006
#define IDC_COLUMNS_HIDE 1007
#define IDC_COLUMNS_DEFAULT 1008
#define IDC_COLUMNS_LINE 65535

// String table.
#define IDS_NETWORK_COUNT 4   // status bar: number of networks
#define IDS_SELECTED_COUNT 5  // status bar: number of selected rows (appended)
#define IDS_CREATED_BY 6      // HTML credit line
#define IDS_SAVE_TITLE 7      // title of the save dialog
#define IDS_NETWORK_LIST 8    // title of the network table (HTML title, XML root)
#define IDS_YES 9
#define IDS_NO 10
#define IDS_TRAY_TIP 11  // notification-icon tip: number of networks
#define IDS_RESTART_QUESTION 12
#define IDS_RESTART_FAILED 13  // error code and its text
#define IDS_LOADING 14         // progress in the status bar: row count
#define IDS_RESTART_DONE 15
#define IDS_SPEED 16             // maximum speed in Mbps
#define IDS_LOCATION_REFUSED 17  // status bar: the system refuses the scans without location access
#define IDS_CIPHER_BASE 100      // + cipher algorithm 0-5; 106 for 0x101
#define IDS_CIPHER_WEP 106
#define IDS_AUTH_BASE 200       // + authentication algorithm 1-7
#define IDS_FILE_TYPE_BASE 500  // + export format 1-7
#define IDS_PHY_BASE 600        // + PHY type 1-6
#define IDS_COLUMN_SSID 1001    // column titles 1001-1017
#define IDS_COLUMN_LAST_SIGNAL 1002
#define IDS_COLUMN_AVERAGE_SIGNAL 1003
#define IDS_COLUMN_DETECTIONS 1004
#define IDS_COLUMN_SECURITY 1005
#define IDS_COLUMN_CONNECTABLE 1006
#define IDS_COLUMN_AUTHENTICATION 1007
#define IDS_COLUMN_FIRST_DETECTION 1008
#define IDS_COLUMN_LAST_DETECTION 1009
#define IDS_COLUMN_CIPHER 1010
#define IDS_COLUMN_PHY_TYPES 1011
#define IDS_COLUMN_MAC_ADDRESS 1012
#define IDS_COLUMN_RSSI 1013
#define IDS_COLUMN_FREQUENCY 1014
#define IDS_COLUMN_CHANNEL 1015
#define IDS_COLUMN_COMPANY 1016
#define IDS_COLUMN_MAX_SPEED 1017

#endif  // ZEMBRIN_RESOURCE_IDS_H
