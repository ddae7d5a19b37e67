/*
 * Turns marked-up text into runs of one style each. ParseRichText scans once, keeping a bold depth
 * and stacks of colours and link indices; a recognised tag ends the current run and changes that
 * state, and the next run takes its style from it. Link ids go into a list that spans refer to by
 * index.
 */
#include "platform/text/RichText.h"

namespace platform {

std::string RichText::PlainText() const {
    std::string out;
    for (auto& s : spans) out += s.text;
    return out;
}

namespace {

// Strips one matching pair of quotes. The size test keeps a lone quote character from counting as
// both ends.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        return v.substr(1, v.size() - 2);
    return v;
}

std::optional<Color> ParseColor(std::string_view v) {
    v = Unquote(v);
    if (v.empty()) return std::nullopt;
    if (v.front() == '#') {
        // '#' plus six or eight digits; only the length is checked here.
        if (v.size() != 7 && v.size() != 9) return std::nullopt;
        return Color::FromHex(v);
    }
    struct Named {
        std::string_view name;
        Color color;
    };
    static const Named named[] = {{"white", Color::white()}, {"black", Color::black()}, {"red", Color::red()},
                                  {"green", Color::green()}, {"blue", Color::blue()},   {"yellow", Color::yellow()}};
    for (auto& n : named)
        if (n.name == v) return n.color;
    return std::nullopt;
}

}  // namespace

RichText ParseRichText(std::string_view text, bool enabled) {
    RichText out;
    if (!enabled) {
        TextSpan all;
        all.text = std::string(text);
        out.spans.push_back(std::move(all));
        return out;
    }
    int boldDepth = 0;
    std::vector<Color> colors;
    std::vector<int> links;
    TextSpan current;
    // The innermost open colour and link win. Each kind of tag has its own state, so <b> and
    // <color> may close in either order.
    auto style = [&] {
        TextSpan s;
        s.bold = boldDepth > 0;
        if (!colors.empty()) s.color = colors.back();
        s.link = links.empty() ? -1 : links.back();
        return s;
    };
    // Must run before the state changes, since the collected text belongs to the old style. In
    // "a<b>c</b>", <b> first emits "a" as plain, then raises boldDepth.
    auto flush = [&] {
        if (!current.text.empty()) out.spans.push_back(current);
        current = style();
    };
    current = style();

    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                bool handled = true;
                if (tag == "b") {
                    flush();
                    ++boldDepth;
                } else if (tag == "/b" && boldDepth > 0) {
                    flush();
                    --boldDepth;
                } else if (tag.starts_with("color=")) {
                    // Parsed before flushing, so a bad colour does not split the run.
                    if (auto c = ParseColor(tag.substr(6))) {
                        flush();
                        colors.push_back(*c);
                    } else {
                        handled = false;
                    }
                } else if (tag == "/color" && !colors.empty()) {
                    flush();
                    colors.pop_back();
                } else if (tag.starts_with("link=")) {
                    std::string_view id = Unquote(tag.substr(5));
                    flush();
                    // Each opening tag adds an entry, even when the id repeats.
                    out.links.emplace_back(id);
                    links.push_back(static_cast<int>(out.links.size()) - 1);
                } else if (tag == "/link" && !links.empty()) {
                    flush();
                    links.pop_back();
                } else {
                    handled = false;
                }
                if (handled) {
                    // flush took the style from before the tag; take it again now that the state
                    // has changed.
                    current = style();
                    i = close + 1;
                    continue;
                }
            }
        }
        // An unhandled '<' is kept and the scan moves on by one character, so in "< <b>x" the real
        // tag is still found.
        current.text.push_back(text[i]);
        ++i;
    }
    if (!current.text.empty()) out.spans.push_back(current);
    return out;
}

}  // namespace platform
