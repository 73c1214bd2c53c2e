/*
 * Turns the artwork text into pictures and font maps, and paints a picture onto a canvas.
 * ParseArtScript splits the text into words and checks verbs, argument counts and bare font file
 * names, but keeps a command's arguments as text. PaintPicture converts them later, so a bad
 * number, colour or alignment in a painting command shows up only when its picture is painted.
 * Each command carries its line number so that those late errors can still name the line.
 * TypefaceCache supplies the fonts for text commands and can be shared between pictures.
 */
#include "packgen/art_script.h"

#include <charconv>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace orvex::packgen {

namespace {

// Being noreturn, it can end a function or lambda that must return a value, as the colour lambda
// in PaintPicture does.
[[noreturn]] void Fail(int line, const std::string& why) {
    throw std::runtime_error("art line " + std::to_string(line) + ": " + why);
}

// Splits a line into words; a double-quoted run is one word without quotes.
std::vector<std::string> SplitWords(const std::string& line, int lineNumber) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
        } else if (line[i] == '"') {
            // Quotes count only at the start of a word. An empty pair gives an empty word, while
            // a"b c" splits at the blank into a"b and c" with the quotes kept.
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos) Fail(lineNumber, "unterminated text");
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (line[i] == '#' && (i + 1 >= line.size() || line[i + 1] == ' ')) {
            break;
        } else {
            const size_t end = line.find_first_of(" \t\r", i);
            words.push_back(line.substr(i, end == std::string::npos ? end : end - i));
            i = end == std::string::npos ? line.size() : end;
        }
    }
    return words;
}

// Converts at painting time. The index is covered by the count check in ParseArtScript.
float Number(const ArtCommand& command, size_t index) {
    const std::string& word = command.arguments.at(index);
    float value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be used up: "12px" parses as 12 but stops before the 'p' and is refused.
    if (error != std::errc() || end != word.data() + word.size()) {
        Fail(command.line, "not a number: " + word);
    }
    return value;
}

// Both limits are inclusive. A number too large for int is refused through the error code, and a
// fraction such as "1.5" because parsing stops at the point.
int WholeNumber(const std::vector<std::string>& words, size_t index, int line, int low, int high) {
    int value = 0;
    const std::string& word = words.at(index);
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < low || value > high) {
        Fail(line, "expected a whole number from " + std::to_string(low) + " to " +
                       std::to_string(high) + ": " + word);
    }
    return value;
}

// Argument counts of the painting verbs; -1 marks the polygon's open list.
const std::unordered_map<std::string, int>& Arities() {
    // Keep this table in step with PaintPicture: these counts are what make its argument indexes
    // valid, and a verb listed here without a branch there would be accepted and paint nothing.
    static const std::unordered_map<std::string, int> arities = {
        {"fill", 1},   {"gradient", 6}, {"rect", 5}, {"round", 6}, {"outline", 7},
        {"circle", 4}, {"ring", 5},     {"glow", 4}, {"pie", 6},   {"line", 6},
        {"poly", -1},  {"clear", 4},    {"text", 7},
    };
    return arities;
}

// The name is later joined to the TypefaceCache folder, so it must be a plain name within it.
bool IsBareFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

// Errors here carry no line number; the callers in this file catch them and add it through Fail.
Rgba ParseColour(const std::string& word) {
    if (word.size() != 7 && word.size() != 9) throw std::runtime_error("bad colour " + word);
    if (word[0] != '#') throw std::runtime_error("bad colour " + word);
    // Alpha starts at 255, so the six-digit form is opaque. "#FF8000" fills three bytes with 255,
    // 128 and 0, and "#FF800040" also sets alpha to 64.
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i * 2 + 1 < word.size(); ++i) {
        const char* first = word.data() + 1 + i * 2;
        const auto [end, error] = std::from_chars(first, first + 2, bytes[i], 16);
        // Checking the end catches a half-valid pair: "1G" would otherwise pass as 1.
        if (error != std::errc() || end != first + 2)
            throw std::runtime_error("bad colour " + word);
    }
    return Rgba::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

ArtScript ParseArtScript(const std::string& text) {
    ArtScript script;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    PictureSource* current = nullptr;
    while (std::getline(lines, line)) {
        // Blank and comment lines are counted too, so messages match the lines of the text.
        ++lineNumber;
        std::vector<std::string> words = SplitWords(line, lineNumber);
        if (words.empty()) continue;
        const std::string verb = words[0];
        if (verb == "picture") {
            if (words.size() != 6) Fail(lineNumber, "picture takes five arguments");
            PictureSource picture;
            picture.name = words[1];
            // The lower limit of 1 on these sizes also keeps PaintPicture from dividing by zero.
            picture.pixelWidth = WholeNumber(words, 2, lineNumber, 1, 8192);
            picture.pixelHeight = WholeNumber(words, 3, lineNumber, 1, 8192);
            picture.virtualWidth = static_cast<float>(WholeNumber(words, 4, lineNumber, 1, 65536));
            picture.virtualHeight = static_cast<float>(WholeNumber(words, 5, lineNumber, 1, 65536));
            script.pictures.push_back(std::move(picture));
            // Adding a picture may move the vector's storage, so the pointer is taken afresh after
            // each push_back. A font line leaves it alone, and commands after such a line still go
            // to the same picture.
            current = &script.pictures.back();
        } else if (verb == "font") {
            if (words.size() != 4) Fail(lineNumber, "font takes three arguments");
            FontMapSource font;
            font.number = WholeNumber(words, 1, lineNumber, 0, 127);
            font.fontFile = words[2];
            if (!IsBareFileName(font.fontFile)) Fail(lineNumber, "font files are bare names");
            try {
                font.colour = ParseColour(words[3]);
            } catch (const std::runtime_error& e) {
                Fail(lineNumber, e.what());
            }
            script.fontMaps.push_back(font);
        } else {
            const auto arity = Arities().find(verb);
            if (arity == Arities().end()) Fail(lineNumber, "unknown command " + verb);
            if (current == nullptr) Fail(lineNumber, verb + " outside a picture");
            // The verb is left out of the arguments, so index 0 is its first operand.
            ArtCommand command{lineNumber, verb, {words.begin() + 1, words.end()}};
            const size_t count = command.arguments.size();
            if (arity->second >= 0 && count != static_cast<size_t>(arity->second)) {
                Fail(lineNumber, verb + " takes " + std::to_string(arity->second) + " arguments");
            }
            // A colour and three x y pairs make 7 words, and each further point adds two, so a
            // valid count is odd.
            if (verb == "poly" && (count < 7 || count % 2 == 0)) {
                Fail(lineNumber, "poly takes a colour and at least three points");
            }
            if (verb == "text" && !IsBareFileName(command.arguments[5])) {
                Fail(lineNumber, "font files are bare names");
            }
            current->commands.push_back(std::move(command));
        }
    }
    return script;
}

// Opens the font on first use. If opening throws, nothing is stored and a later call tries again.
// The reference stays good as long as the cache lives, because later insertions don't move the
// Typeface.
Typeface& TypefaceCache::Get(const std::string& fileName) {
    auto found = faces_.find(fileName);
    if (found == faces_.end()) {
        found = faces_.emplace(fileName, std::make_unique<Typeface>(folder_ / fileName)).first;
    }
    return *found->second;
}

Canvas PaintPicture(const PictureSource& picture, TypefaceCache& typefaces) {
    Canvas canvas(picture.pixelWidth, picture.pixelHeight);
    const float sx = static_cast<float>(picture.pixelWidth) / picture.virtualWidth;
    const float sy = static_cast<float>(picture.pixelHeight) / picture.virtualHeight;
    // Positions scale by axis, but radii and thicknesses use the mean so that circles stay round.
    // For 100 by 50 pixels over a 100 by 100 space, sx is 1, sy is 0.5 and sr is 0.75.
    const float sr = (sx + sy) / 2.0f;
    // Commands run in script order, so later ones paint over earlier ones.
    for (const ArtCommand& c : picture.commands) {
        const auto n = [&c](size_t i) { return Number(c, i); };
        const auto colour = [&c](size_t i) {
            try {
                return ParseColour(c.arguments.at(i));
            } catch (const std::runtime_error& e) {
                Fail(c.line, e.what());
            }
        };
        const std::string& v = c.verb;
        if (v == "fill") {
            canvas.Fill(colour(0));
        } else if (v == "gradient") {
            canvas.VerticalGradient(n(0) * sx, n(1) * sy, n(2) * sx, n(3) * sy, colour(4),
                                    colour(5));
        } else if (v == "rect") {
            canvas.FillRect(n(0) * sx, n(1) * sy, n(2) * sx, n(3) * sy, colour(4));
        } else if (v == "round") {
            canvas.FillRoundRect(n(0) * sx, n(1) * sy, n(2) * sx, n(3) * sy, n(4) * sr, colour(5));
        } else if (v == "outline") {
            canvas.StrokeRoundRect(n(0) * sx, n(1) * sy, n(2) * sx, n(3) * sy, n(4) * sr, n(5) * sr,
                                   colour(6));
        } else if (v == "circle") {
            canvas.FillCircle(n(0) * sx, n(1) * sy, n(2) * sr, colour(3));
        } else if (v == "ring") {
            canvas.StrokeCircle(n(0) * sx, n(1) * sy, n(2) * sr, n(3) * sr, colour(4));
        } else if (v == "glow") {
            canvas.Glow(n(0) * sx, n(1) * sy, n(2) * sr, colour(3));
        } else if (v == "pie") {
            // The two angles are in degrees and are passed on unscaled.
            canvas.FillPie(n(0) * sx, n(1) * sy, n(2) * sr, n(3), n(4), colour(5));
        } else if (v == "line") {
            canvas.FillCapsule({n(0) * sx, n(1) * sy}, {n(2) * sx, n(3) * sy}, n(4) * sr,
                               colour(5));
        } else if (v == "poly") {
            std::vector<Point> points;
            // Starts at 1 because argument 0 is the colour; seven arguments give pairs at 1, 3 and
            // 5.
            for (size_t i = 1; i + 1 < c.arguments.size(); i += 2) {
                points.push_back({n(i) * sx, n(i + 1) * sy});
            }
            canvas.FillPolygon(points, colour(0));
        } else if (v == "clear") {
            canvas.ClearRect(n(0) * sx, n(1) * sy, n(2) * sx, n(3) * sy);
        } else if (v == "text") {
            const std::string& alignWord = c.arguments[4];
            Align align = Align::Left;
            if (alignWord == "centre") {
                align = Align::Centre;
            } else if (alignWord == "right") {
                align = Align::Right;
            } else if (alignWord != "left") {
                Fail(c.line, "align is left, centre or right");
            }
            try {
                // The em size is scaled separately for width and height, so letters stretch with
                // the picture instead of using the mean scale.
                typefaces.Get(c.arguments[5])
                    .DrawText(canvas, c.arguments[6], n(0) * sx, n(1) * sy, n(2) * sx, n(2) * sy,
                              colour(3), align);
            } catch (const std::runtime_error& e) {
                Fail(c.line, e.what());
            }
        }
    }
    return canvas;
}

}  // namespace orvex::packgen
