// NoticeDocument: the title's notice page read as the eight settings it carries, and applied to the run.
#pragma once

#include <string>

// All or nothing: a page that is not a JSON object with a "message" object holding every one
// of the eight members as a string is refused whole, so a half-written or tampered page can
// never set some globals and not others.
class NoticeDocument {
public:
    // False (and nothing kept) unless `json` is the whole document.
    bool parse(const std::string& json);
    // Sets TIME_24 and ADSTAR, may clear ISADVIEW and set ISGONJI, and, while a notice is
    // waiting, takes its text in the content language. Only after a successful parse.
    // "adtime" and "adstar" are read by their leading number ("90x" is 90); one without a
    // number, negative, or above its ceiling leaves its setting as it was, with one log line.
    void apply(bool english) const;

    // A week: a longer rest would read to the player as the offer having gone for good.
    static constexpr int kMaxAdSeconds = 7 * 24 * 3600;
    // The largest star pack the shop sells: one video never pays more than any purchase.
    static constexpr int kMaxAdStars = 25000;

    // The members of "message", in the order the page lists them.
    std::string gonji, gonjien, gonjion, gonjionios, adtime, adstar, adview, adviewios;

    // The leading decimal integer of a text (an optional sign, then digits), 0 when there is
    // none; saturates at the int range rather than wrapping.
    static int leadingInt(const std::string& text);

private:
    // The leading number of `text` when it lies in 0 .. ceiling, else `current`.
    static int settingInRange(const char* name, const std::string& text, int current, int ceiling);

    bool parsed_ = false;
};
