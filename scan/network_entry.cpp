#include "scan/network_entry.h"

#include "support/text_util.h"

#include <charconv>
#include <limits>

namespace zembrin {

namespace {

// An unsigned 64-bit value as the signed number in the same order.
std::int64_t UnsignedOrder(std::uint64_t value) {
    return static_cast<std::int64_t>(value ^ (std::uint64_t{1} << 63));
}

template <typename T>
int Order(T a, T b) {
    if (a < b) {
        return -1;
    }
    return b < a ? 1 : 0;
}

std::u16string LoadText(const Platform& platform, unsigned id) {
    return platform.text ? platform.text->LoadText(id) : std::u16string();
}

void AppendHexByte(std::u16string& out, std::uint8_t value) {
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    out.push_back(kDigits[value >> 4]);
    out.push_back(kDigits[value & 0x0F]);
}

// Whether "%0.3f" of the double nearest to frequency / 1 000 000 rounds up to the next thousandth,
// worked out exactly in integers. Only a frequency ending in 500 kHz lies halfway between two
// thousandths of a GHz; every other one is too far from the halfway point for the double's own
// rounding to matter. For the halfway ones the answer depends on which side of the exact value
// the double falls, and on the even digit when the double is exact.
bool HalfMegahertzRoundsUp(std::uint32_t frequency) {
    constexpr std::uint64_t kMillion = 1000000;
    // j with 10^6 <= frequency * 2^j < 2 * 10^6: the double's 53-bit significand is then
    // frequency * 2^(52 + j) / 10^6, rounded to the nearest integer.
    int j = 0;
    const auto scaledAtLeast = [frequency](int shift, std::uint64_t bound) {
        return shift >= 0 ? (std::uint64_t{frequency} << shift) >= bound
                          : std::uint64_t{frequency} >= (bound << -shift);
    };
    while (!scaledAtLeast(j, kMillion)) {
        ++j;
    }
    while (scaledAtLeast(j, 2 * kMillion)) {
        --j;
    }
    // frequency * 2^(52 + j) modulo 2 * 10^6: the remainder below 10^6 is the fraction the
    // significand is rounded from (in millionths); the 10^6 bit is the parity of its integer part.
    std::uint32_t remainder = frequency % (2 * kMillion);
    for (int bit = 0; bit < 52 + j; ++bit) {
        remainder = static_cast<std::uint32_t>((std::uint64_t{remainder} * 2) % (2 * kMillion));
    }
    const std::uint32_t fraction = remainder % kMillion;
    const bool significandOdd = remainder >= kMillion;
    if (fraction == 0) {
        // The double is exact, a true tie: "%0.3f" rounds to the even thousandth.
        return (frequency / 1000) % 2 != 0;
    }
    if (fraction == kMillion / 2) {
        // The division itself is a tie and rounds to the even significand.
        return significandOdd;
    }
    return fraction > kMillion / 2;  // the double lies above the exact value
}

std::u16string_view CutToLimit(std::u16string& buffer) {
    if (buffer.size() > kMaxColumnTextCount) {
        buffer.resize(kMaxColumnTextCount);
    }
    return buffer;
}

}  // namespace

std::int32_t ChannelFromFrequency(std::uint32_t frequency) {
    const std::uint32_t channel = (frequency - 2412000u) / 5000u + 1u;
    if (channel < 1 || channel > 15) {
        return 0;
    }
    // Channels 1-13 are 5 MHz apart; channel 14 stands apart at 2 484 MHz, which the 5 MHz steps
    // would call 15.
    return static_cast<std::int32_t>(channel > 14 ? 14 : channel);
}

std::uint16_t AverageOf(std::uint32_t sum, std::uint32_t count) {
    if (count == 0) {
        return 0;
    }
    const std::uint64_t average =
        (2 * static_cast<std::uint64_t>(sum) + count) / (2 * static_cast<std::uint64_t>(count));
    return static_cast<std::uint16_t>(average);
}

bool NetworkEntry::HasNoMacAddress() const {
    bool allZero = true;
    bool allOnes = true;
    for (std::uint8_t byte : MacAddress) {
        allZero = allZero && byte == 0x00;
        allOnes = allOnes && byte == 0xFF;
    }
    return allZero || allOnes;
}

std::u16string_view NetworkEntry::GetColumnText(int column,
                                                const Platform& platform,
                                                std::u16string& buffer) const {
    buffer.clear();
    switch (column) {
        case kColumnSsid:
            return Ssid.View();
        case kColumnLastSignal:
            AppendDecimal(buffer, LastSignal);
            buffer.push_back(u'%');
            break;
        case kColumnAverageSignal:
            AppendDecimal(buffer, AverageSignal);
            buffer.push_back(u'%');
            break;
        case kColumnDetectionCount:
            AppendDecimal(buffer, DetectionCount);
            break;
        case kColumnSecurityEnabled:
            buffer.append(LoadText(platform, SecurityEnabled != 0 ? IDS_YES : IDS_NO));
            break;
        case kColumnConnectable:
            buffer.append(LoadText(platform, Connectable != 0 ? IDS_YES : IDS_NO));
            break;
        case kColumnAuthentication:
            if (AuthAlgorithm <= 7) {
                buffer.append(LoadText(platform, IDS_AUTH_BASE + AuthAlgorithm));
            }
            break;
        case kColumnCipher:
            if (CipherAlgorithm <= 5) {
                buffer.append(LoadText(platform, IDS_CIPHER_BASE + CipherAlgorithm));
            } else if (CipherAlgorithm == 0x101) {
                buffer.append(LoadText(platform, IDS_CIPHER_WEP));
            }
            break;
        case kColumnPhyTypes: {
            const std::size_t count = std::min<std::size_t>(PhyTypeCount, kMaxPhyTypeCount);
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint32_t code = PhyTypes[i];
                if (code < 1 || code > 6) {
                    continue;
                }
                if (!buffer.empty()) {
                    buffer.append(u", ");
                }
                buffer.append(LoadText(platform, IDS_PHY_BASE + code));
            }
            break;
        }
        case kColumnFirstDetection:
        case kColumnLastDetection:
            if (platform.locale) {
                const FileTime utc =
                    column == kColumnFirstDetection ? FirstDetection : LastDetection;
                buffer.append(platform.locale->FormatDateTime(platform.locale->UtcToLocal(utc)));
            }
            break;
        case kColumnMacAddress:
            if (!HasNoMacAddress()) {
                for (std::size_t i = 0; i < MacAddress.size(); ++i) {
                    if (i > 0) {
                        buffer.push_back(u'-');
                    }
                    AppendHexByte(buffer, MacAddress[i]);
                }
            }
            break;
        case kColumnRssi:
            if (Rssi != 0) {
                AppendDecimal(buffer, Rssi);
            }
            break;
        case kColumnFrequency:
            if (Frequency != 0 && platform.locale) {
                // GHz with three decimals as "%0.3f" gives them for Frequency / 1 000 000, before
                // the locale's form.
                std::uint64_t megahertz = Frequency / 1000;
                const std::uint32_t rest = Frequency % 1000;
                if (rest > 500 || (rest == 500 && HalfMegahertzRoundsUp(Frequency))) {
                    ++megahertz;
                }
                std::u16string text;
                AppendDecimal(text, static_cast<long long>(megahertz / 1000));
                text.push_back(u'.');
                const auto fraction = static_cast<unsigned>(megahertz % 1000);
                text.push_back(static_cast<char16_t>(u'0' + fraction / 100));
                text.push_back(static_cast<char16_t>(u'0' + fraction / 10 % 10));
                text.push_back(static_cast<char16_t>(u'0' + fraction % 10));
                buffer.append(platform.locale->FormatNumber(text));
            }
            break;
        case kColumnChannelNumber:
            if (ChannelNumber > 0) {
                AppendDecimal(buffer, ChannelNumber);
            }
            break;
        case kColumnCompanyName:
            return CompanyName.View();
        case kColumnMaxSpeed:
            buffer += FillNumber(LoadText(platform, IDS_SPEED), MaxSpeed);
            break;
        default:
            break;
    }
    return CutToLimit(buffer);
}

std::optional<std::int64_t> NetworkEntry::SortNumber(int column) const {
    // The fields CompareColumn orders by, each of which fits a signed 64-bit number.
    switch (column) {
        case kColumnLastSignal:
            return LastSignal;
        case kColumnAverageSignal:
            return AverageSignal;
        case kColumnDetectionCount:
            return DetectionCount;
        case kColumnFirstDetection:
            return UnsignedOrder(FirstDetection);
        case kColumnLastDetection:
            return UnsignedOrder(LastDetection);
        case kColumnRssi:
            return Rssi;
        case kColumnFrequency:
        case kColumnChannelNumber:
            return Frequency;
        case kColumnMaxSpeed:
            return MaxSpeed;
        default:
            return std::nullopt;
    }
}

int NetworkEntry::CompareColumn(int column, const ReportRow& other) const {
    const auto* that = dynamic_cast<const NetworkEntry*>(&other);
    if (that == nullptr) {
        return kNoOpinion;
    }
    switch (column) {
        case kColumnLastSignal:
            return Order(LastSignal, that->LastSignal);
        case kColumnAverageSignal:
            return Order(AverageSignal, that->AverageSignal);
        case kColumnDetectionCount:
            return Order(DetectionCount, that->DetectionCount);
        case kColumnFirstDetection:
            return Order(FirstDetection, that->FirstDetection);
        case kColumnLastDetection:
            return Order(LastDetection, that->LastDetection);
        case kColumnRssi:
            return Order(Rssi, that->Rssi);
        case kColumnFrequency:
        case kColumnChannelNumber:
            return Order(Frequency, that->Frequency);
        case kColumnMaxSpeed:
            return Order(MaxSpeed, that->MaxSpeed);
        default:
            return kNoOpinion;
    }
}

}  // namespace zembrin
