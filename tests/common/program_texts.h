// The program's string table as the program ships it: every identifier with its exact text.
// The resource tests check the built table against it; the core's tests serve it as their
// texts.
#pragma once

namespace zembrin::test {

struct ProgramText {
    unsigned id;
    const char16_t* text;
};

inline constexpr ProgramText kProgramTexts[] = {
    {4, u"%d 无线网络"},
    {5, u",选定 %d "},
    {6, u"使用创建"},
    {7, u"选择一个文件名以便保存"},
    {8, u"无线网络列表"},
    {9, u"是"},
    {10, u"否"},
    {11, u"%d 无线网络"},
    {12, u"你确定要重启无线网络服务 ?"},
    {13, u"错误 %d 在服务重启: %s"},
    {14, u"载入中... %d"},
    {15, u"成功重启无线网络服务!"},
    {16, u"%d Mbps"},
    {17,
     u"  无线网络扫描被拒绝: 请在 Windows 设置的“隐私和安全性 > 位置”中允许访问位置信息 "
     u"(单击此处)"},
    {100, u"None"},
    {101, u"WEP-40"},
    {102, u"TKIP"},
    {104, u"CCMP"},
    {105, u"WEP-104"},
    {106, u"WEP"},
    {201, u"802.11 Open"},
    {202, u"802.11 Shared Key"},
    {203, u"WPA"},
    {204, u"WPA-PSK"},
    {205, u"WPA-None"},
    {206, u"RSNA"},
    {207, u"RSNA-PSK"},
    {501, u"文本文件"},
    {502, u"Tab 分隔文本文件"},
    {503, u"文本文件制表"},
    {504, u"HTML 文件 - 水平"},
    {505, u"HTML 文件 - 垂直"},
    {506, u"XML 文件"},
    {507, u"逗号分隔的文本文件"},
    {601, u"FHSS"},
    {602, u"DSSS"},
    {603, u"红外基带"},
    {604, u"OFDM"},
    {605, u"高-速率 DSSS"},
    {606, u"误差校正过程"},
    {1001, u"SSID"},
    {1002, u"最后信号"},
    {1003, u"平均值信号"},
    {1004, u"发现次数"},
    {1005, u"安全启用"},
    {1006, u"连接"},
    {1007, u"身份验证"},
    {1008, u"首次发现时间"},
    {1009, u"最后发现时间"},
    {1010, u"密码算法"},
    {1011, u"PHY 类型"},
    {1012, u"MAC地址"},
    {1013, u"RSSI"},
    {1014, u"频道频率 (GHz)"},
    {1015, u"频道数目"},
    {1016, u"公司名称"},
    {1017, u"最快速度"},
};

}  // namespace zembrin::test
