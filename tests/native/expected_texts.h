// The texts the user sees, as the tests expect them: code page 936 bytes written out here,
// independently of the program's own constants, so a wrong text in the program shows.
#pragma once


// 信息：
inline const char* const kExpectedCaption = "\xD0\xC5\xCF\xA2\xA3\xBA";
// 请输入在同一网络下设备IP\r\n\r\n推荐使用路由器的IP与MAC绑定设置\r\n\r\nWindows 用它检测你何时离开
inline const char* const kExpectedSetupPrompt =
    "\xC7\xEB\xCA\xE4\xC8\xEB\xD4\xDA\xCD\xAC\xD2\xBB\xCD\xF8\xC2\xE7\xCF\xC2\xC9\xE8\xB1\xB8IP"
    "\r\n\r\n"
    "\xCD\xC6\xBC\xF6\xCA\xB9\xD3\xC3\xC2\xB7\xD3\xC9\xC6\xF7\xB5\xC4IP\xD3\xEBMAC"
    "\xB0\xF3\xB6\xA8\xC9\xE8\xD6\xC3"
    "\r\n\r\n"
    "Windows \xD3\xC3\xCB\xFC\xBC\xEC\xB2\xE2\xC4\xE3\xBA\xCE\xCA\xB1\xC0\xEB\xBF\xAA";
// Windows 找不到此IP
inline const char* const kExpectedAddressNotFound = "Windows \xD5\xD2\xB2\xBB\xB5\xBD\xB4\xCBIP";
