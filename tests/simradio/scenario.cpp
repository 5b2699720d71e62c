#include "scenario.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cstdio>

namespace simradio {

namespace {

struct Name {
    const char* text;
    std::uint32_t value;
};

constexpr Name kPhyNames[] = {
    {"fhss", 1}, {"dsss", 2}, {"irbaseband", 3}, {"ofdm", 4}, {"a", 4},    {"hrdsss", 5},
    {"b", 5},    {"erp", 6},  {"g", 6},          {"ht", 7},   {"n", 7},    {"vht", 8},
    {"ac", 8},   {"dmg", 9},  {"he", 10},        {"ax", 10},  {"eht", 11}, {"be", 11}};
constexpr Name kAuthNames[] = {{"open", 1},     {"shared", 2}, {"wpa", 3},      {"wpa-psk", 4},
                               {"wpa-none", 5}, {"wpa2", 6},   {"wpa2-psk", 7}, {"wpa3", 8},
                               {"wpa3-sae", 9}, {"owe", 10}};
constexpr Name kCipherNames[] = {{"none", 0},   {"wep40", 1}, {"tkip", 2},    {"ccmp", 4},
                                 {"wep104", 5}, {"gcmp", 8},  {"gcmp256", 9}, {"wep", 0x101}};
constexpr Name kCodeNames[] = {{"access_denied", 5},      {"invalid_handle", 6},
                               {"not_enough_memory", 8},  {"not_supported", 50},
                               {"invalid_parameter", 87}, {"service_not_active", 1062},
                               {"not_found", 1168}};
constexpr Name kEntryNames[] = {{"WlanOpenHandle", 0},
                                {"WlanCloseHandle", 0},
                                {"WlanEnumInterfaces", 0},
                                {"WlanGetNetworkBssList", 0},
                                {"WlanGetAvailableNetworkList", 0},
                                {"WlanScan", 0},
                                {"WlanFreeMemory", 0},
                                {"WZCEnumInterfaces", 0},
                                {"WZCQueryInterface", 0}};

bool ParseInteger(std::string_view text, std::int64_t& value) {
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return false;
    }
    std::uint64_t magnitude = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        magnitude > 0xFFFFFFFFull) {
        return false;
    }
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

bool ParseUnsigned(std::string_view text, std::uint32_t& value) {
    std::int64_t number = 0;
    if (!ParseInteger(text, number) || number < 0) {
        return false;
    }
    value = static_cast<std::uint32_t>(number);
    return true;
}

bool ParseSigned(std::string_view text, std::int32_t& value) {
    std::int64_t number = 0;
    if (!ParseInteger(text, number) || number < INT32_MIN || number > INT32_MAX) {
        return false;
    }
    value = static_cast<std::int32_t>(number);
    return true;
}

template <std::size_t N>
bool ParseNamed(std::string_view text, const Name (&names)[N], std::uint32_t& value) {
    for (const Name& name : names) {
        if (text == name.text) {
            value = name.value;
            return true;
        }
    }
    return ParseUnsigned(text, value);
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

template <typename T, typename Parse>
bool ParsePerCycle(std::string_view text, PerCycle<T>& out, Parse parse) {
    out.values.clear();
    for (std::string_view part : Split(text, '/')) {
        T value{};
        if (!parse(part, value)) {
            return false;
        }
        out.values.push_back(value);
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool ParseHexBytes(std::string_view text, std::string& bytes) {
    bytes.clear();
    if (text.size() % 2 != 0) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

bool ParseMac(std::string_view text, std::array<std::uint8_t, 6>& mac) {
    if (text.size() != 17) {
        return false;
    }
    for (std::size_t i = 0; i < 6; ++i) {
        const int high = HexDigit(text[i * 3]);
        const int low = HexDigit(text[i * 3 + 1]);
        if (high < 0 || low < 0 || (i < 5 && text[i * 3 + 2] != ':' && text[i * 3 + 2] != '-')) {
            return false;
        }
        mac[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

// "1*,2*,5.5,11": Mbps, "*" marks a basic rate; stored in 500 kbit/s units, bit 15 basic.
bool ParseRates(std::string_view text, std::vector<std::uint16_t>& rates) {
    rates.clear();
    if (text.empty()) {
        return true;
    }
    for (std::string_view part : Split(text, ',')) {
        bool basic = false;
        if (!part.empty() && part.back() == '*') {
            basic = true;
            part.remove_suffix(1);
        }
        std::uint32_t halves = 0;
        const std::size_t dot = part.find('.');
        std::uint32_t whole = 0;
        if (!ParseUnsigned(part.substr(0, dot), whole)) {
            return false;
        }
        halves = whole * 2;
        if (dot != std::string_view::npos) {
            if (part.substr(dot) != ".5") {
                return false;
            }
            halves += 1;
        }
        if (halves == 0 || halves > 0x7FFF) {
            return false;
        }
        rates.push_back(static_cast<std::uint16_t>(halves | (basic ? 0x8000 : 0)));
    }
    return rates.size() <= 126;
}

// A quoted or bare value: "\xHH", "\"" and "\\" escapes inside quotes.
struct Token {
    std::string key;
    std::string value;
    bool hasValue = false;
};

bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error) {
    tokens.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        if (line[i] == '#') {
            break;
        }
        Token token;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
               line[i] != '=') {
            token.key.push_back(line[i++]);
        }
        if (i < line.size() && line[i] == '=') {
            token.hasValue = true;
            ++i;
            if (i < line.size() && line[i] == '"') {
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    const char c = line[i++];
                    if (c == '"') {
                        closed = true;
                        break;
                    }
                    if (c != '\\') {
                        token.value.push_back(c);
                        continue;
                    }
                    if (i >= line.size()) {
                        break;
                    }
                    const char escaped = line[i++];
                    if (escaped == 'x') {
                        const int high = i < line.size() ? HexDigit(line[i]) : -1;
                        const int low = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
                        if (high < 0 || low < 0) {
                            error = "\\x needs two hexadecimal digits";
                            return false;
                        }
                        token.value.push_back(static_cast<char>(high * 16 + low));
                        i += 2;
                    } else if (escaped == '"' || escaped == '\\') {
                        token.value.push_back(escaped);
                    } else {
                        error = std::string("unknown escape \\") + escaped;
                        return false;
                    }
                }
                if (!closed) {
                    error = "unterminated quote";
                    return false;
                }
            } else {
                while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                       line[i] != '#') {
                    token.value.push_back(line[i++]);
                }
            }
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

bool ParseDecoy(std::string_view text, InterfaceDef& def) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || !ParseUnsigned(text.substr(0, colon), def.decoyLength)) {
        return false;
    }
    const std::string_view where = text.substr(colon + 1);
    if (where == "noaccess") {
        def.decoy = DecoyKind::NoAccess;
    } else if (where == "readable") {
        def.decoy = DecoyKind::Readable;
    } else if (ParseUnsigned(where, def.decoyAddress)) {
        def.decoy = DecoyKind::Address;
    } else {
        return false;
    }
    return true;
}

bool ParseInterface(const std::vector<Token>& tokens, Scenario& scenario, std::string& error) {
    InterfaceDef def;
    std::uint32_t number = 0;
    if (tokens.size() < 3 || tokens[1].hasValue || !ParseUnsigned(tokens[1].key, number) ||
        number == 0 || tokens[2].hasValue || !ParseGuid(tokens[2].key, def.guid)) {
        error = "expected: interface <number> <{GUID}> [key=value...]";
        return false;
    }
    def.number = static_cast<int>(number);
    for (const InterfaceDef& other : scenario.interfaces) {
        if (other.number == def.number || other.guid == def.guid) {
            error = "interface defined twice";
            return false;
        }
    }
    for (std::size_t i = 3; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        bool ok = t.hasValue;
        if (!ok) {
        } else if (t.key == "cycles") {
            ok = def.cycles.Parse(t.value);
        } else if (t.key == "description") {
            def.description = t.value;
        } else if (t.key == "wzc") {
            ok = t.value == "first" || t.value == "second";
            def.wzcSlot = t.value == "second" ? 2 : 1;
        } else if (t.key == "decoy") {
            ok = ParseDecoy(t.value, def);
        } else {
            ok = false;
        }
        if (!ok) {
            error = "bad interface setting '" + t.key + "'";
            return false;
        }
    }
    scenario.interfaces.push_back(std::move(def));
    return true;
}

std::uint32_t ChannelToKhz(std::uint32_t channel) {
    if (channel == 14) {
        return 2484000;
    }
    if (channel >= 1 && channel <= 13) {
        return (2407 + 5 * channel) * 1000;
    }
    return (5000 + 5 * channel) * 1000;
}

bool ParseAccessPoint(const std::vector<Token>& tokens,
                      int line,
                      Scenario& scenario,
                      std::string& error) {
    AccessPointDef def;
    def.line = line;
    std::uint32_t iface = 0;
    if (tokens.size() < 2 || tokens[1].hasValue || !ParseUnsigned(tokens[1].key, iface)) {
        error = "expected: ap <interface number> key=value...";
        return false;
    }
    def.iface = static_cast<int>(iface);
    if (std::none_of(scenario.interfaces.begin(), scenario.interfaces.end(),
                     [&](const InterfaceDef& d) { return d.number == def.iface; })) {
        error = "no interface " + std::to_string(iface) + " defined above";
        return false;
    }
    bool ratesGiven = false;
    bool phyGiven = false;
    for (std::size_t i = 2; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const std::string& v = t.value;
        bool ok = t.hasValue;
        if (!ok) {
        } else if (t.key == "ssid") {
            def.ssid = v;
        } else if (t.key == "ssidhex") {
            ok = ParseHexBytes(v, def.ssid);
        } else if (t.key == "ssidlen") {
            std::uint32_t length = 0;
            ok = ParseUnsigned(v, length);
            def.ssidLength = length;
        } else if (t.key == "bssid") {
            ok = ParseMac(v, def.bssid);
        } else if (t.key == "rssi") {
            ok = ParsePerCycle(v, def.rssi, ParseSigned);
        } else if (t.key == "quality") {
            ok = ParsePerCycle(v, def.linkQuality, ParseUnsigned);
        } else if (t.key == "signal") {
            ok = ParsePerCycle(v, def.signalQuality, ParseUnsigned);
        } else if (t.key == "freq") {
            ok = ParsePerCycle(v, def.frequency, [](std::string_view s, std::uint32_t& out) {
                std::uint32_t mhz = 0;
                if (!ParseUnsigned(s, mhz) || mhz > 4000000) {
                    return false;
                }
                out = mhz * 1000;
                return true;
            });
        } else if (t.key == "khz") {
            ok = ParsePerCycle(v, def.frequency, ParseUnsigned);
        } else if (t.key == "channel") {
            ok = ParsePerCycle(v, def.frequency, [](std::string_view s, std::uint32_t& out) {
                std::uint32_t channel = 0;
                if (!ParseUnsigned(s, channel) || channel == 0 || channel > 196) {
                    return false;
                }
                out = ChannelToKhz(channel);
                return true;
            });
        } else if (t.key == "rates") {
            ok = ParseRates(v, def.rates);
            ratesGiven = true;
        } else if (t.key == "phy") {
            ok = ParseNamed(v, kPhyNames, def.phy);
            phyGiven = true;
        } else if (t.key == "phys") {
            def.phys.clear();
            for (std::string_view part : Split(v, ',')) {
                std::uint32_t phy = 0;
                ok = ok && ParseNamed(part, kPhyNames, phy);
                def.phys.push_back(phy);
            }
        } else if (t.key == "auth") {
            ok = ParseNamed(v, kAuthNames, def.auth);
        } else if (t.key == "cipher") {
            ok = ParseNamed(v, kCipherNames, def.cipher);
        } else if (t.key == "connectable" || t.key == "security") {
            ok = v == "0" || v == "1";
            if (t.key == "connectable") {
                def.connectable = v == "1";
            } else {
                def.security = v == "1";
            }
        } else if (t.key == "profile") {
            def.profile = v;
        } else if (t.key == "lists") {
            ok = v == "both" || v == "bss" || v == "available";
            def.lists = v == "bss" ? Lists::Bss : v == "available" ? Lists::Available : Lists::Both;
        } else if (t.key == "wzclen") {
            ok = ParseUnsigned(v, def.wzcLength) && def.wzcLength >= 152 && def.wzcLength % 4 == 0;
        } else if (t.key == "privacy") {
            std::uint32_t privacy = 0;
            ok = ParseUnsigned(v, privacy);
            def.privacy = privacy;
        } else if (t.key == "authmode") {
            std::uint32_t mode = 0;
            ok = ParseUnsigned(v, mode);
            def.authMode = mode;
        } else if (t.key == "cycles") {
            ok = def.cycles.Parse(v);
        } else {
            ok = false;
        }
        if (!ok) {
            error = "bad access point setting '" + t.key + "'";
            return false;
        }
    }
    if (def.ssid.size() > 32) {
        error = "an SSID has at most 32 bytes (ssidlen makes the length field lie)";
        return false;
    }
    if (!def.rssi.Given()) {
        def.rssi.values = {-60};
    }
    if (!def.frequency.Given()) {
        def.frequency.values = {2437000};
    }
    const bool fiveGhz = def.frequency.values.front() > 3000000;
    if (!phyGiven) {
        def.phy = fiveGhz ? 4 : 6;
    }
    if (!ratesGiven) {
        ParseRates(fiveGhz ? "6*,9,12*,18,24*,36,48,54" : "1*,2*,5.5*,11*,6,9,12,18,24,36,48,54",
                   def.rates);
    }
    if (def.phys.empty()) {
        def.phys.push_back(def.phy);
    }
    scenario.accessPoints.push_back(std::move(def));
    return true;
}

bool ParseFault(const std::vector<Token>& tokens, Scenario& scenario, std::string& error) {
    FaultDef def;
    if (tokens.size() < 2 || tokens[1].hasValue ||
        std::none_of(std::begin(kEntryNames), std::end(kEntryNames),
                     [&](const Name& name) { return tokens[1].key == name.text; })) {
        error = "expected: fault <entry point> key=value...";
        return false;
    }
    def.entry = tokens[1].key;
    for (std::size_t i = 2; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        bool ok = true;
        if (t.key == "nolist" && !t.hasValue) {
            def.noList = true;
        } else if (t.key == "crash" && !t.hasValue) {
            def.crash = true;
        } else if (!t.hasValue) {
            ok = false;
        } else if (t.key == "iface") {
            std::uint32_t iface = 0;
            ok = ParseUnsigned(t.value, iface);
            def.iface = static_cast<int>(iface);
        } else if (t.key == "cycles") {
            ok = def.cycles.Parse(t.value);
        } else if (t.key == "code") {
            std::uint32_t code = 0;
            ok = ParseNamed(t.value, kCodeNames, code);
            def.code = code;
        } else if (t.key == "block") {
            ok = ParseUnsigned(t.value, def.blockMs);
        } else if (t.key == "overclaim") {
            ok = ParseUnsigned(t.value, def.overclaim);
        } else {
            ok = false;
        }
        if (!ok) {
            error = "bad fault setting '" + t.key + "'";
            return false;
        }
    }
    scenario.faults.push_back(std::move(def));
    return true;
}

}  // namespace

bool CycleSet::Contains(std::uint32_t cycle) const {
    if (ranges_.empty()) {
        return true;
    }
    return std::any_of(ranges_.begin(), ranges_.end(), [cycle](const auto& range) {
        return cycle >= range.first && (range.second == 0 || cycle <= range.second);
    });
}

bool CycleSet::Parse(std::string_view text) {
    ranges_.clear();
    for (std::string_view part : Split(text, ',')) {
        const std::size_t dash = part.find('-');
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        if (dash == std::string_view::npos) {
            if (!ParseUnsigned(part, first)) {
                return false;
            }
            last = first;
        } else {
            if (!ParseUnsigned(part.substr(0, dash), first)) {
                return false;
            }
            const std::string_view end = part.substr(dash + 1);
            if (!end.empty() && (!ParseUnsigned(end, last) || last < first)) {
                return false;
            }
        }
        if (first == 0) {
            return false;
        }
        ranges_.emplace_back(first, last);
    }
    return true;
}

std::string GuidText(const GuidValue& guid) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.data1), guid.data2, guid.data3, guid.data4[0],
                  guid.data4[1], guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5],
                  guid.data4[6], guid.data4[7]);
    return text;
}

bool ParseGuid(std::string_view text, GuidValue& guid) {
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-') {
        return false;
    }
    auto hex = [&](std::size_t at, std::size_t digits, std::uint32_t& value) {
        value = 0;
        for (std::size_t i = 0; i < digits; ++i) {
            const int d = HexDigit(text[at + i]);
            if (d < 0) {
                return false;
            }
            value = value * 16 + static_cast<std::uint32_t>(d);
        }
        return true;
    };
    std::uint32_t a = 0, b = 0, c = 0;
    if (!hex(1, 8, a) || !hex(10, 4, b) || !hex(15, 4, c)) {
        return false;
    }
    guid.data1 = a;
    guid.data2 = static_cast<std::uint16_t>(b);
    guid.data3 = static_cast<std::uint16_t>(c);
    const std::size_t byteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (std::size_t i = 0; i < 8; ++i) {
        std::uint32_t byte = 0;
        if (!hex(byteAt[i], 2, byte)) {
            return false;
        }
        guid.data4[i] = static_cast<std::uint8_t>(byte);
    }
    return true;
}

bool ParseScenario(std::string_view text, Scenario& scenario, std::string& error) {
    scenario = Scenario();
    int lineNumber = 0;
    std::vector<Token> tokens;
    for (std::string_view line : Split(text, '\n')) {
        ++lineNumber;
        std::string lineError;
        bool ok = Tokenize(line, tokens, lineError);
        if (ok && !tokens.empty()) {
            const std::string& word = tokens[0].key;
            if (tokens[0].hasValue) {
                ok = false;
                lineError = "a line starts with a statement word";
            } else if (word == "loop") {
                ok = tokens.size() == 2 && !tokens[1].hasValue &&
                     ParseUnsigned(tokens[1].key, scenario.loop);
                if (!ok) {
                    lineError = "expected: loop <number of cycles>";
                }
            } else if (word == "interface") {
                ok = ParseInterface(tokens, scenario, lineError);
            } else if (word == "ap") {
                ok = ParseAccessPoint(tokens, lineNumber, scenario, lineError);
            } else if (word == "fault") {
                ok = ParseFault(tokens, scenario, lineError);
            } else {
                ok = false;
                lineError = "unknown statement '" + word + "'";
            }
        }
        if (!ok) {
            error = "line " + std::to_string(lineNumber) + ": " + lineError;
            scenario = Scenario();
            return false;
        }
    }
    return true;
}

std::uint32_t EffectiveCycle(const Scenario& scenario, std::uint32_t cycle) {
    if (cycle == 0) {
        cycle = 1;
    }
    return scenario.loop == 0 ? cycle : (cycle - 1) % scenario.loop + 1;
}

std::vector<const InterfaceDef*> InterfacesIn(const Scenario& scenario, std::uint32_t cycle) {
    const std::uint32_t c = EffectiveCycle(scenario, cycle);
    std::vector<const InterfaceDef*> present;
    for (const InterfaceDef& def : scenario.interfaces) {
        if (def.cycles.Contains(c)) {
            present.push_back(&def);
        }
    }
    return present;
}

const InterfaceDef* FindInterface(const Scenario& scenario, const GuidValue& guid) {
    for (const InterfaceDef& def : scenario.interfaces) {
        if (def.guid == guid) {
            return &def;
        }
    }
    return nullptr;
}

std::vector<Heard> HeardBy(const Scenario& scenario, int iface, std::uint32_t cycle) {
    const std::uint32_t c = EffectiveCycle(scenario, cycle);
    std::vector<Heard> heard;
    for (const AccessPointDef& ap : scenario.accessPoints) {
        if (ap.iface != iface || !ap.cycles.Contains(c)) {
            continue;
        }
        Heard h;
        h.ap = &ap;
        h.rssi = ap.rssi.At(c);
        const std::int32_t derived = std::clamp(2 * (h.rssi + 100), 0, 100);
        h.linkQuality =
            ap.linkQuality.Given() ? ap.linkQuality.At(c) : static_cast<std::uint32_t>(derived);
        h.signalQuality = ap.signalQuality.Given() ? ap.signalQuality.At(c) : h.linkQuality;
        h.frequency = ap.frequency.At(c);
        h.security = ap.security.value_or(ap.auth != 1 || ap.cipher != 0);
        h.privacy = ap.privacy.value_or(h.security ? 0 : 1);
        // The DOT11 authentication numbering mapped to the older authentication modes.
        static constexpr std::uint32_t kModes[] = {0, 0, 1, 3, 4, 5, 6, 7};
        h.authMode = ap.authMode.value_or(ap.auth < 8 ? kModes[ap.auth] : 7);
        heard.push_back(h);
    }
    return heard;
}

FaultEffect FaultsFor(const Scenario& scenario,
                      std::string_view entry,
                      int iface,
                      std::uint32_t cycle) {
    const std::uint32_t c = EffectiveCycle(scenario, cycle);
    FaultEffect effect;
    for (const FaultDef& fault : scenario.faults) {
        if (fault.entry != entry || (fault.iface != 0 && fault.iface != iface) ||
            !fault.cycles.Contains(c)) {
            continue;
        }
        if (!effect.code && fault.code) {
            effect.code = fault.code;
        }
        effect.noList = effect.noList || fault.noList;
        effect.blockMs += fault.blockMs;
        effect.overclaim += fault.overclaim;
        effect.crash = effect.crash || fault.crash;
    }
    return effect;
}

}  // namespace simradio
