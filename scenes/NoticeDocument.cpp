// NoticeDocument: the title's notice page read as the eight settings it carries, and applied to the run.
#include "scenes/NoticeDocument.h"

#include "core/UtilImage.h"

#include "engine/Log.h"

#include <rapidjson/document.h>

#include <cctype>
#include <climits>

bool NoticeDocument::parse(const std::string& json) {
    parsed_ = false;
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) return false;
    // Through a const view, so that the member and its end are the same kind of iterator.
    const rapidjson::Value& root = doc;
    const auto message = root.FindMember("message");
    if (message == root.MemberEnd() || !message->value.IsObject()) return false;
    const rapidjson::Value& m = message->value;
    struct Field {
        const char* key;
        std::string* out;
    };
    std::string read[8];
    const Field fields[] = {{"gonji", &read[0]},  {"gonjien", &read[1]}, {"gonjion", &read[2]}, {"gonjionios", &read[3]},
                            {"adtime", &read[4]}, {"adstar", &read[5]},  {"adview", &read[6]},  {"adviewios", &read[7]}};
    for (const Field& f : fields) {
        const auto member = m.FindMember(f.key);
        if (member == m.MemberEnd() || !member->value.IsString()) return false;
        f.out->assign(member->value.GetString(), member->value.GetStringLength());
    }
    gonji = read[0];
    gonjien = read[1];
    gonjion = read[2];
    gonjionios = read[3];
    adtime = read[4];
    adstar = read[5];
    adview = read[6];
    adviewios = read[7];
    parsed_ = true;
    return true;
}

void NoticeDocument::apply(bool english) const {
    if (!parsed_) return;
    // A page is typed by hand on a server: a slip there must not pay negative stars, a fortune
    // per video, or make the offer rest for years. What the game cannot use keeps what it had.
    TIME_24 = settingInRange("adtime", adtime, TIME_24, kMaxAdSeconds);
    ADSTAR = settingInRange("adstar", adstar, ADSTAR, kMaxAdStars);
    // Both switches only ever turn one way in a run: a later page cannot bring back a video
    // the first one withdrew, nor cancel a notice still waiting to be seen.
    if (leadingInt(adview) == 0) ISADVIEW = false;
    if (leadingInt(gonjion) == 1) ISGONJI = true;
    if (ISGONJI) GONJITXT = english ? gonjien : gonji;
}

int NoticeDocument::settingInRange(const char* name, const std::string& text, int current, int ceiling) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const bool number = i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
    const int value = leadingInt(text);
    if (number && value >= 0 && value <= ceiling) return value;
    eng::logLine("notice: \"%s\" %s is not a number from 0 to %d; it stays %d", name,
                 number ? std::to_string(value).c_str() : "has no number", ceiling, current);
    return current;
}

int NoticeDocument::leadingInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}
