// One row of the network table: one access point, with its network name, MAC address, signal
// statistics, security, PHY types, detection times and vendor name. A plain value: it starts
// zero-filled and copying it copies every field (the vendor name's text is shared, never changed
// in place).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "report/report_list.h"
#include "resources/resource_ids.h"
#include "support/platform.h"

namespace zembrin {

// A zero-terminated UTF-16 text of at most Size - 1 characters held in place.
template <std::size_t Size>
class FixedText {
    static_assert(Size > 0);

  public:
    static constexpr std::size_t kMaxCount = Size - 1;

    // Stores text, cut to kMaxCount characters (and at an embedded zero, as a terminated text
    // reads).
    void Assign(std::u16string_view text) {
        const std::size_t count = std::min(text.size(), kMaxCount);
        for (std::size_t i = 0; i < Size; ++i) {
            units_[i] = i < count ? text[i] : u'\0';
        }
    }
    void Clear() { units_.fill(u'\0'); }

    // The last unit always stays zero, so the text is never longer than kMaxCount.
    std::u16string_view View() const { return units_.data(); }
    const char16_t* CStr() const { return units_.data(); }
    bool Empty() const { return units_[0] == u'\0'; }

    friend bool operator==(const FixedText&, const FixedText&) = default;

  private:
    std::array<char16_t, Size> units_{};  // the last unit always stays zero
};

// A UTF-16 text of at most MaxCount characters kept outside the row and shared by the rows that
// copy it: rows that name the same vendor hold one text between them. It reads like a text held
// in place: Assign cuts at MaxCount characters and at an embedded zero, and a copy compares equal
// to its original.
template <std::size_t MaxCount>
class SharedText {
  public:
    static constexpr std::size_t kMaxCount = MaxCount;

    // Throws std::bad_alloc when there is no memory (the text is then unchanged).
    void Assign(std::u16string_view text) {
        text = text.substr(0, std::min(text.size(), kMaxCount));
        text = text.substr(0, std::min(text.size(), text.find(u'\0')));
        if (text.empty()) {
            Clear();
            return;
        }
        text_ = std::make_shared<const std::u16string>(text);
    }
    void Clear() { text_.reset(); }

    std::u16string_view View() const { return text_ ? std::u16string_view(*text_) : u""; }
    const char16_t* CStr() const { return text_ ? text_->c_str() : u""; }
    bool Empty() const { return !text_; }

    friend bool operator==(const SharedText& a, const SharedText& b) {
        return a.View() == b.View();
    }

  private:
    std::shared_ptr<const std::u16string> text_;  // never empty when set
};

// The columns of the network list, by column index.
enum NetworkColumn : int {
    kColumnSsid = 0,
    kColumnLastSignal = 1,
    kColumnAverageSignal = 2,
    kColumnDetectionCount = 3,
    kColumnSecurityEnabled = 4,
    kColumnConnectable = 5,
    kColumnAuthentication = 6,
    kColumnCipher = 7,
    kColumnPhyTypes = 8,
    kColumnFirstDetection = 9,
    kColumnLastDetection = 10,
    kColumnMacAddress = 11,
    kColumnRssi = 12,
    kColumnFrequency = 13,
    kColumnChannelNumber = 14,
    kColumnCompanyName = 15,
    kColumnMaxSpeed = 16,
};

inline constexpr int kNetworkColumnCount = 17;

// A column's title (string-table identifier) and default width in pixels; every column is
// left-aligned.
struct NetworkColumnDef {
    int Id;
    unsigned TitleId;
    int DefaultWidth;
};

inline constexpr std::array<NetworkColumnDef, kNetworkColumnCount> kNetworkColumns = {{
    {kColumnSsid, IDS_COLUMN_SSID, 100},
    {kColumnLastSignal, IDS_COLUMN_LAST_SIGNAL, 80},
    {kColumnAverageSignal, IDS_COLUMN_AVERAGE_SIGNAL, 80},
    {kColumnDetectionCount, IDS_COLUMN_DETECTIONS, 80},
    {kColumnSecurityEnabled, IDS_COLUMN_SECURITY, 80},
    {kColumnConnectable, IDS_COLUMN_CONNECTABLE, 80},
    {kColumnAuthentication, IDS_COLUMN_AUTHENTICATION, 110},
    {kColumnCipher, IDS_COLUMN_CIPHER, 110},
    {kColumnPhyTypes, IDS_COLUMN_PHY_TYPES, 110},
    {kColumnFirstDetection, IDS_COLUMN_FIRST_DETECTION, 110},
    {kColumnLastDetection, IDS_COLUMN_LAST_DETECTION, 110},
    {kColumnMacAddress, IDS_COLUMN_MAC_ADDRESS, 120},
    {kColumnRssi, IDS_COLUMN_RSSI, 120},
    {kColumnFrequency, IDS_COLUMN_FREQUENCY, 120},
    {kColumnChannelNumber, IDS_COLUMN_CHANNEL, 100},
    {kColumnCompanyName, IDS_COLUMN_COMPANY, 140},
    {kColumnMaxSpeed, IDS_COLUMN_MAX_SPEED, 110},
}};

inline constexpr std::size_t kMaxPhyTypeCount = 8;
using MacBytes = std::array<std::uint8_t, 6>;

class NetworkEntry final : public ReportRow {
  public:
    NetworkEntry() = default;
    NetworkEntry(const NetworkEntry&) = default;
    NetworkEntry& operator=(const NetworkEntry&) = default;

    std::u16string_view GetColumnText(int column,
                                      const Platform& platform,
                                      std::u16string& buffer) const override;
    int CompareColumn(int column, const ReportRow& other) const override;
    std::optional<std::int64_t> SortNumber(int column) const override;

    // True when the MAC address is all 0x00 or all 0xFF (no address to show or look up).
    bool HasNoMacAddress() const;

    // The key and the fields every merge updates come first, so that a merge reaches a row it
    // heard again in as few cache lines as possible.
    MacBytes MacAddress{};              // BSSID; all zero when no access point supplied one
    std::uint16_t LastSignal = 0;       // quality of the latest detection, 0-100
    std::uint16_t AverageSignal = 0;    // SignalSum / DetectionCount, halves rounded up
    std::uint32_t DetectionCount = 0;   // merges in which the row was found
    std::uint32_t SignalSum = 0;        // sum of LastSignal over those merges
    std::int32_t SecurityEnabled = 0;   // boolean
    std::uint32_t AuthAlgorithm = 0;    // DOT11_AUTH_ALGORITHM, or a WZC authentication mode
    std::uint32_t CipherAlgorithm = 0;  // DOT11_CIPHER_ALGORITHM
    std::int32_t Rssi = 0;              // dBm
    std::uint32_t Frequency = 0;        // channel centre frequency, kHz
    std::int32_t ChannelNumber = 0;     // 2.4 GHz channel from Frequency, 0 when none
    std::int32_t IsBest = 0;            // best open network mark
    FileTime LastDetection = 0;         // UTC
    FixedText<34> Ssid;                 // the SSID bytes (at most 32) in the ANSI code page
    std::int32_t Connectable = 0;       // boolean
    std::uint32_t PhyTypeCount = 0;     // valid entries of PhyTypes (the list shows at most 8)
    std::array<std::uint32_t, kMaxPhyTypeCount> PhyTypes{};  // DOT11_PHY_TYPE codes
    FileTime FirstDetection = 0;                             // UTC
    std::uint32_t MaxSpeed = 0;                              // whole Mbps
    SharedText<255> CompanyName;                             // vendor of the MAC prefix
    std::int32_t Paired = 0;                                 // scratch flag of one merge
};

// The 2.4 GHz channel number of a centre frequency in kHz: 1 to 13 in 5 MHz steps from
// 2 412 000 kHz, 14 from 2 477 000 to 2 486 999 kHz (channel 14 is 2 484 000), otherwise 0.
std::int32_t ChannelFromFrequency(std::uint32_t frequency);

// The average of `count` detections summing to `sum`, rounded to the nearest whole number with
// halves rounded up; 0 when count is 0.
std::uint16_t AverageOf(std::uint32_t sum, std::uint32_t count);

}  // namespace zembrin
