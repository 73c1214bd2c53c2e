/*
 * Turns 6809 assembly source into a memory image, a symbol table and a list of errors. The source
 * is read twice: pass 1 finds label addresses and settles the size of each operand, and pass 2
 * evaluates the operands again and stores the bytes. Each line goes from Line to Statement and,
 * for machine instructions, to Instruction and the indexed helpers, with all output ending in
 * Emit. Symbols and chosen operand forms must survive from pass 1 to pass 2, because a size that
 * changed between them would move every later label.
 */
#include "asm6809.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

namespace orvex::tools {

namespace {

// Tells Instruction how to read the operand. General covers the mnemonics that choose between
// immediate, direct, indexed and extended opcodes.
enum class Kind { General, Inherent, Branch8, Branch16, Lea, Stack, TfrExg, ImmOnly };

// One mnemonic: its prefix byte (0 for none) and the opcode of each form, -1
// where the form does not exist.
struct OpInfo {
    // The table fills this struct by position, so the field order must match the brace lists in
    // BuildTable.
    Kind kind = Kind::General;
    int prefix = 0;
    // Missing forms are -1, not 0, because 0 is a real opcode: NEG with a direct operand.
    int imm = -1, dir = -1, idx = -1, ext = -1;
    bool imm16 = false;
    int opcode = -1;  // inherent, branch, LEA, stack, TFR/EXG, immediate-only
};

std::map<std::string, OpInfo> BuildTable() {
    std::map<std::string, OpInfo> t;
    // Immediate, direct, indexed and extended opcodes lie 0x10 apart, so one base gives all four.
    // LDA has base 0x86, which makes 0x96, 0xA6 and 0xB6.
    const auto general = [&](const std::string& name, int prefix, int base, bool hasImm,
                             bool imm16) {
        OpInfo op;
        op.prefix = prefix;
        op.imm = hasImm ? base : -1;
        op.dir = base + 0x10;
        op.idx = base + 0x20;
        op.ext = base + 0x30;
        op.imm16 = imm16;
        t[name] = op;
    };
    const std::pair<const char*, int> acc[] = {{"SUB", 0}, {"CMP", 1}, {"SBC", 2}, {"AND", 4},
                                               {"BIT", 5}, {"LD", 6},  {"ST", 7},  {"EOR", 8},
                                               {"ADC", 9}, {"OR", 10}, {"ADD", 11}};
    // The column is the low digit of the opcode, counted from 0x80 for A and 0xC0 for B: ADDB is
    // 0xC0 + 11 = 0xCB. Column 7 is the store, which has no immediate form.
    for (const auto& [name, col] : acc) {
        general(std::string(name) + "A", 0, 0x80 + col, col != 7, false);
        general(std::string(name) + "B", 0, 0xC0 + col, col != 7, false);
    }
    // Base opcodes are listed even where no immediate form exists, since the other forms are
    // derived from them. JSR has base 0x8D but hasImm false; its direct opcode is 0x9D, and 0x8D
    // itself is BSR.
    const std::tuple<const char*, int, int, bool> wide[] = {
        {"SUBD", 0, 0x83, true},    {"ADDD", 0, 0xC3, true},    {"CMPX", 0, 0x8C, true},
        {"LDX", 0, 0x8E, true},     {"STX", 0, 0x8F, false},    {"LDD", 0, 0xCC, true},
        {"STD", 0, 0xCD, false},    {"LDU", 0, 0xCE, true},     {"STU", 0, 0xCF, false},
        {"JSR", 0, 0x8D, false},    {"CMPD", 0x10, 0x83, true}, {"CMPY", 0x10, 0x8C, true},
        {"LDY", 0x10, 0x8E, true},  {"STY", 0x10, 0x8F, false}, {"LDS", 0x10, 0xCE, true},
        {"STS", 0x10, 0xCF, false}, {"CMPU", 0x11, 0x83, true}, {"CMPS", 0x11, 0x8C, true}};
    for (const auto& [name, prefix, base, hasImm] : wide) general(name, prefix, base, hasImm, true);
    const std::pair<const char*, int> rmw[] = {
        {"NEG", 0}, {"COM", 3},  {"LSR", 4},  {"ROR", 6},  {"ASR", 7},  {"ASL", 8}, {"LSL", 8},
        {"ROL", 9}, {"DEC", 10}, {"INC", 12}, {"TST", 13}, {"JMP", 14}, {"CLR", 15}};
    // Memory forms start at 0x00, 0x60 and 0x70, accumulator forms at 0x40 and 0x50. INC is thus
    // 0x0C, 0x6C and 0x7C, with INCA 0x4C and INCB 0x5C.
    for (const auto& [name, col] : rmw) {
        OpInfo op;
        op.dir = col;
        op.idx = 0x60 + col;
        op.ext = 0x70 + col;
        t[name] = op;
        // Column 14 is JMP, which works on an address and has no accumulator form.
        if (col != 14) {
            t[std::string(name) + "A"] = {Kind::Inherent, 0, -1, -1, -1, -1, false, 0x40 + col};
            t[std::string(name) + "B"] = {Kind::Inherent, 0, -1, -1, -1, -1, false, 0x50 + col};
        }
    }
    const std::tuple<const char*, int, int> inherent[] = {
        {"NOP", 0, 0x12}, {"SYNC", 0, 0x13},    {"DAA", 0, 0x19},    {"SEX", 0, 0x1D},
        {"RTS", 0, 0x39}, {"ABX", 0, 0x3A},     {"RTI", 0, 0x3B},    {"MUL", 0, 0x3D},
        {"SWI", 0, 0x3F}, {"SWI2", 0x10, 0x3F}, {"SWI3", 0x11, 0x3F}};
    for (const auto& [name, prefix, code] : inherent)
        t[name] = {Kind::Inherent, prefix, -1, -1, -1, -1, false, code};
    for (const auto& [name, code] : {std::pair{"ORCC", 0x1A}, {"ANDCC", 0x1C}, {"CWAI", 0x3C}})
        t[name] = {Kind::ImmOnly, 0, -1, -1, -1, -1, false, code};
    t["EXG"] = {Kind::TfrExg, 0, -1, -1, -1, -1, false, 0x1E};
    t["TFR"] = {Kind::TfrExg, 0, -1, -1, -1, -1, false, 0x1F};
    const std::pair<const char*, int> stacks[] = {
        {"PSHS", 0x34}, {"PULS", 0x35}, {"PSHU", 0x36}, {"PULU", 0x37}};
    for (const auto& [name, code] : stacks) t[name] = {Kind::Stack, 0, -1, -1, -1, -1, false, code};
    const std::pair<const char*, int> leas[] = {
        {"LEAX", 0x30}, {"LEAY", 0x31}, {"LEAS", 0x32}, {"LEAU", 0x33}};
    for (const auto& [name, code] : leas) t[name] = {Kind::Lea, 0, -1, -1, -1, -1, false, code};
    const char* const conditions[] = {"RA", "RN", "HI", "LS", "CC", "CS", "NE", "EQ",
                                      "VC", "VS", "PL", "MI", "GE", "LT", "GT", "LE"};
    // The position in the list is the condition code, so the order must not change. EQ is entry 7,
    // giving BEQ 0x27 and LBEQ 0x10 0x27.
    for (int i = 0; i < 16; ++i) {
        t[std::string("B") + conditions[i]] = {Kind::Branch8, 0, -1, -1, -1, -1, false, 0x20 + i};
        t[std::string("LB") + conditions[i]] = {Kind::Branch16, 0x10,    -1, -1, -1, -1,
                                                false,          0x20 + i};
    }
    // Second names for the same carry tests. They copy entries made by the loop above, so they
    // must come after it.
    t["BHS"] = t["BCC"];
    t["BLO"] = t["BCS"];
    t["LBHS"] = t["LBCC"];
    t["LBLO"] = t["LBCS"];
    // Replaces the prefixed entry that the loop made for LBRA: the long form of this branch has a
    // one-byte opcode of its own.
    t["LBRA"] = {Kind::Branch16, 0, -1, -1, -1, -1, false, 0x16};
    t["BSR"] = {Kind::Branch8, 0, -1, -1, -1, -1, false, 0x8D};
    t["LBSR"] = {Kind::Branch16, 0, -1, -1, -1, -1, false, 0x17};
    return t;
}

std::string Upper(std::string_view s) {
    std::string r(s);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // plain char can hold. The same holds for the isspace, isalpha and isdigit calls below.
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// Text made only of blanks gives an empty string, since the start index then reaches the end.
std::string Trim(std::string_view s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// Thrown from any depth to abandon the current line. It carries no line number; Run adds that when
// it catches it.
struct AsmError {
    std::string message;
};

// Operand forms decided in pass 1 and kept in pass 2, so sizes never change.
enum Form : int {
    kUndecided = 0,
    kDirect,
    kExtended,
    kOffsetNone,
    kOffset5,
    kOffset8,
    kOffset16,
};

// Assembles one source text. The passes share the operand forms, one slot for each source line,
// and the symbols; the program counter, the written marks and the set of defined labels start anew
// in each pass.
class Assembler {
  public:
    explicit Assembler(const std::string& source) : table_(BuildTable()) {
        std::istringstream in(source);
        std::string line;
        while (std::getline(in, line)) lines_.push_back(line);
        forms_.assign(lines_.size(), kUndecided);
        // Addresses that are skipped inside the image, by ORG or RMB, read as 0xFF.
        memory_.fill(0xFF);
    }

    AssemblyResult Run() {
        AssemblyResult result;
        // Pass 1 errors are dropped, because pass 2 reads the same lines and records its own. An
        // exception ends its line, so a line gives at most one message, and the run goes on with
        // the next line.
        for (pass_ = 1; pass_ <= 2; ++pass_) {
            pc_ = 0;
            written_.fill(false);
            // Cleared for each pass, or every label would count as a duplicate in pass 2. The
            // symbols are kept, since forward references depend on them.
            defined_.clear();
            for (lineNo_ = 0; lineNo_ < lines_.size(); ++lineNo_) {
                try {
                    Line(lines_[lineNo_]);
                } catch (const AsmError& e) {
                    if (pass_ == 2) {
                        result.errors.push_back("line " + std::to_string(lineNo_ + 1) + ": " +
                                                e.message);
                    }
                }
            }
        }
        int lo = -1;
        int hi = -1;
        // The image runs from the lowest to the highest written address, both included. Bytes at
        // $0100 and $0103 give base $0100 and four bytes, the middle two 0xFF. RMB marks nothing,
        // so reserved space at the end is left out.
        for (int a = 0; a < 0x10000; ++a) {
            if (!written_[static_cast<size_t>(a)]) continue;
            if (lo < 0) lo = a;
            hi = a;
        }
        if (lo >= 0) {
            result.base = static_cast<uint16_t>(lo);
            result.image.assign(memory_.begin() + lo, memory_.begin() + hi + 1);
        }
        // Symbols, like the image, are handed back even when errors were recorded.
        result.symbols = symbols_;
        return result;
    }

  private:
    // ---- expressions ----
    std::optional<int32_t> Expression(std::string_view text) {
        size_t pos = 0;
        std::optional<int32_t> value = Sum(text, pos);
        if (pos != text.size())
            throw AsmError{"unexpected text in expression: " + std::string(text)};
        return value;
    }

    std::optional<int32_t> Sum(std::string_view t, size_t& pos) {
        std::optional<int32_t> value = Unary(t, pos);
        // Works from left to right. One unknown term makes the sum unknown, but the rest is still
        // parsed so that the position ends in the right place.
        while (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) {
            const char op = t[pos++];
            const std::optional<int32_t> rhs = Unary(t, pos);
            if (value && rhs)
                value = op == '+' ? *value + *rhs : *value - *rhs;
            else
                value.reset();
        }
        return value;
    }

    std::optional<int32_t> Unary(std::string_view t, size_t& pos) {
        if (pos >= t.size()) throw AsmError{"missing operand"};
        const char c = t[pos];
        // These signs bind tighter than + and -, so >$1234+1 is $12 + 1 = $13, not the high byte
        // of $1235. A leading < or > on a memory operand does not get this far: it is taken off
        // earlier to choose the operand size.
        if (c == '-' || c == '<' || c == '>' || c == '+') {
            ++pos;
            const std::optional<int32_t> v = Unary(t, pos);
            if (!v) return v;
            if (c == '-') return -*v;
            if (c == '<') return *v & 0xFF;
            if (c == '>') return (*v >> 8) & 0xFF;
            return v;
        }
        return Primary(t, pos);
    }

    // Unary has already checked that a character remains, so reading t[pos] is valid here.
    std::optional<int32_t> Primary(std::string_view t, size_t& pos) {
        const char c = t[pos];
        const auto digits = [&](int base) {
            int32_t v = 0;
            const size_t start = pos;
            while (pos < t.size()) {
                const int ch = std::tolower(static_cast<unsigned char>(t[pos]));
                int d = -1;
                if (ch >= '0' && ch <= '9')
                    d = ch - '0';
                else if (ch >= 'a' && ch <= 'f')
                    d = ch - 'a' + 10;
                // Stops at the first character that is no digit in this base and leaves it to the
                // caller. Without one digit, as in a lone $, the number is refused.
                if (d < 0 || d >= base) break;
                v = v * base + d;
                ++pos;
            }
            if (pos == start) throw AsmError{"bad number"};
            return v;
        };
        if (c == '(') {
            ++pos;
            const std::optional<int32_t> v = Sum(t, pos);
            if (pos >= t.size() || t[pos] != ')') throw AsmError{"missing )"};
            ++pos;
            return v;
        }
        if (c == '$') {
            ++pos;
            return digits(16);
        }
        if (c == '%') {
            ++pos;
            return digits(2);
        }
        if (c == '*') {
            ++pos;
            return pc_;
        }
        if (c == '\'') {
            if (pos + 1 >= t.size()) throw AsmError{"bad character constant"};
            const int32_t v = static_cast<unsigned char>(t[pos + 1]);
            // The closing quote is optional: 'A' uses three characters and 'A uses two, both
            // giving 65.
            pos += (pos + 2 < t.size() && t[pos + 2] == '\'') ? 3 : 2;
            return v;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            if (c == '0' && pos + 1 < t.size() && (t[pos + 1] == 'x' || t[pos + 1] == 'X')) {
                pos += 2;
                return digits(16);
            }
            return digits(10);
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.') {
            const size_t start = pos;
            while (pos < t.size() && (std::isalnum(static_cast<unsigned char>(t[pos])) ||
                                      t[pos] == '_' || t[pos] == '.')) {
                ++pos;
            }
            // Labels are stored in upper case as well, so names match whatever their case.
            const std::string name = Upper(t.substr(start, pos - start));
            const auto it = symbols_.find(name);
            if (it != symbols_.end()) return it->second;
            if (pass_ == 2) throw AsmError{"undefined symbol " + name};
            return std::nullopt;
        }
        throw AsmError{"bad expression: " + std::string(t)};
    }

    // Gives 0 for a value still unknown in pass 1. That is enough where the operand's size does
    // not depend on its value.
    int32_t Value(std::string_view text) {
        const std::optional<int32_t> v = Expression(text);
        return v.value_or(0);
    }

    // ---- output ----
    void Emit(int32_t byte) {
        const auto a = static_cast<size_t>(pc_ & 0xFFFF);
        if (pass_ == 2) {
            if (written_[a]) throw AsmError{"address written twice"};
            memory_[a] = static_cast<uint8_t>(byte);
        }
        written_[a] = true;
        pc_ = (pc_ + 1) & 0xFFFF;
    }
    // High byte first, the 6809's order: $1234 is stored as 12 34. Bits above 16 are dropped
    // without an error.
    void Emit16(int32_t word) {
        Emit((word >> 8) & 0xFF);
        Emit(word & 0xFF);
    }
    void Byte(int32_t v) {
        // Accepts signed and unsigned spellings, so -1 and 255 both store FF while 256 fails. Pass
        // 1 skips the check because a forward reference may still read as 0.
        if (pass_ == 2 && (v < -128 || v > 255)) throw AsmError{"byte out of range"};
        Emit(v & 0xFF);
    }

    // ---- lines ----
    void Line(const std::string& raw) {
        std::string line;
        char quote = 0;
        for (char c : raw) {
            // A semicolon starts a comment unless it is inside double quotes, so FCC "a;b" keeps
            // its text.
            if (quote == 0 && c == ';') break;
            if (c == '"') quote = quote == 0 ? '"' : 0;
            line.push_back(c);
        }
        if (Trim(line).empty() || line[0] == '*') return;
        std::string label;
        size_t pos = 0;
        // Text in the first column is a label, with or without a colon at its end; a mnemonic
        // therefore needs at least one blank before it.
        if (!std::isspace(static_cast<unsigned char>(line[0]))) {
            while (pos < line.size() && !std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
            label = Upper(line.substr(0, pos));
            if (!label.empty() && label.back() == ':') label.pop_back();
        }
        const std::string rest = Trim(line.substr(pos));
        size_t split = 0;
        while (split < rest.size() && !std::isspace(static_cast<unsigned char>(rest[split])))
            ++split;
        const std::string mnemonic = Upper(rest.substr(0, split));
        const std::string operandText = Trim(rest.substr(split));

        // Handled before ordinary labels, because the label must take the value of the expression
        // and not the current address.
        if (mnemonic == "EQU") {
            if (label.empty()) throw AsmError{"EQU without a label"};
            if (!defined_.insert(label).second) throw AsmError{"label defined twice: " + label};
            const std::optional<int32_t> v = Expression(operandText);
            // A forward reference leaves the symbol unset in pass 1; pass 2 then sets it when it
            // reaches this line.
            if (v) symbols_[label] = *v;
            return;
        }
        if (!label.empty()) {
            if (!defined_.insert(label).second) throw AsmError{"label defined twice: " + label};
            // Pass 2 stores the label again, at the address its own counter has reached. A label
            // alone on a line is complete here.
            symbols_[label] = pc_;
        }
        if (mnemonic.empty()) return;
        // Operands other than FCC text end at the first blank.
        std::string operand = operandText;
        // Text after the blank is ignored, so a remark there needs no semicolon. It also means
        // lists must have no blanks: FCB 1, 2 is cut to "1," and its empty second part fails.
        if (mnemonic != "FCC") operand = operand.substr(0, operand.find_first_of(" \t"));
        Statement(mnemonic, operand);
    }

    // Keeps empty parts, so there is one part more than there are commas, and an empty operand
    // gives one empty part.
    static std::vector<std::string> SplitCommas(const std::string& s) {
        std::vector<std::string> parts;
        std::string cur;
        for (char c : s) {
            if (c == ',') {
                parts.push_back(Trim(cur));
                cur.clear();
            } else {
                cur.push_back(c);
            }
        }
        parts.push_back(Trim(cur));
        return parts;
    }

    void Statement(const std::string& mnemonic, const std::string& operand) {
        if (mnemonic == "ORG") {
            const std::optional<int32_t> v = Expression(operand);
            // The address must be known already in pass 1, since the labels after it depend on it.
            // The count of RMB needs the same.
            if (!v) throw AsmError{"ORG needs a known address"};
            pc_ = *v & 0xFFFF;
            return;
        }
        if (mnemonic == "RMB") {
            const std::optional<int32_t> v = Expression(operand);
            if (!v || *v < 0) throw AsmError{"RMB needs a known count"};
            // Only moves the counter. Nothing is written, so code placed here later does not count
            // as an overlap.
            pc_ = (pc_ + *v) & 0xFFFF;
            return;
        }
        if (mnemonic == "FCB") {
            for (const std::string& part : SplitCommas(operand)) Byte(Value(part));
            return;
        }
        if (mnemonic == "FDB") {
            for (const std::string& part : SplitCommas(operand)) Emit16(Value(part));
            return;
        }
        if (mnemonic == "FCC") {
            // The first character is the delimiter and must also be the last: /AB/ stores 41 42.
            // Two delimiters with nothing between store nothing.
            if (operand.size() < 2 || operand.back() != operand.front())
                throw AsmError{"FCC needs delimited text"};
            for (size_t i = 1; i + 1 < operand.size(); ++i)
                Emit(static_cast<unsigned char>(operand[i]));
            return;
        }
        const auto it = table_.find(mnemonic);
        if (it == table_.end()) throw AsmError{"unknown mnemonic " + mnemonic};
        Instruction(it->second, operand);
    }

    // Leaves the counter just past the opcode, one or two bytes on. The branch and PC-relative
    // offsets are worked out from that position.
    void Opcode(const OpInfo& op, int code) {
        if (op.prefix != 0) Emit(op.prefix);
        Emit(code);
    }

    static int RegisterCode(const std::string& name) {
        static const std::map<std::string, int> codes = {
            {"D", 0}, {"X", 1}, {"Y", 2},   {"U", 3},   {"S", 4},  {"PC", 5},
            {"A", 8}, {"B", 9}, {"CC", 10}, {"DP", 11}, {"PCR", 5}};
        const auto it = codes.find(Upper(name));
        if (it == codes.end()) throw AsmError{"unknown register " + name};
        return it->second;
    }

    void Instruction(const OpInfo& op, const std::string& operand) {
        switch (op.kind) {
            case Kind::Inherent: Opcode(op, op.opcode); return;
            case Kind::ImmOnly: {
                if (operand.empty() || operand[0] != '#') throw AsmError{"needs #immediate"};
                Opcode(op, op.opcode);
                Byte(Value(operand.substr(1)));
                return;
            }
            case Kind::TfrExg: {
                const std::vector<std::string> regs = SplitCommas(operand);
                if (regs.size() != 2) throw AsmError{"needs two registers"};
                Opcode(op, op.opcode);
                // Source in the high four bits, destination in the low four: TFR X,D gives 0x10
                // and EXG A,B gives 0x89.
                Emit((RegisterCode(regs[0]) << 4) | RegisterCode(regs[1]));
                return;
            }
            case Kind::Stack: {
                Opcode(op, op.opcode);
                // A number is taken as the finished register mask, so no names are looked up.
                if (!operand.empty() && operand[0] == '#') {
                    Byte(Value(operand.substr(1)));
                    return;
                }
                // The stack in use cannot be in its own list. Bit 0x40 therefore means U for PSHS
                // and PULS and S for PSHU and PULU; naming the wrong one is an error.
                const bool onS = op.opcode == 0x34 || op.opcode == 0x35;
                int mask = 0;
                // Order does not matter, as each name only sets its bit: PSHS A,B,X gives 02 + 04
                // + 10 = 16 hex. D sets the bits of both A and B.
                for (const std::string& r : SplitCommas(operand)) {
                    const std::string u = Upper(r);
                    if (u == "PC")
                        mask |= 0x80;
                    else if (u == (onS ? "U" : "S"))
                        mask |= 0x40;
                    else if (u == "Y")
                        mask |= 0x20;
                    else if (u == "X")
                        mask |= 0x10;
                    else if (u == "DP")
                        mask |= 0x08;
                    else if (u == "B")
                        mask |= 0x04;
                    else if (u == "A")
                        mask |= 0x02;
                    else if (u == "D")
                        mask |= 0x06;
                    else if (u == "CC")
                        mask |= 0x01;
                    else if (!u.empty())
                        throw AsmError{"bad register list"};
                }
                Emit(mask);
                return;
            }
            case Kind::Branch8: {
                Opcode(op, op.opcode);
                const int32_t target = Value(operand);
                // Offsets count from the next instruction, one byte past the offset itself. BRA at
                // $0100 to $0110 has the counter at $0101, so the offset is $0110 - $0102 = $0E.
                const int32_t offset = target - ((pc_ + 1) & 0xFFFF);
                // Checked in pass 2 only, because a forward target still reads as 0 in pass 1.
                if (pass_ == 2 && (offset < -128 || offset > 127))
                    throw AsmError{"branch out of range"};
                Emit(offset & 0xFF);
                return;
            }
            case Kind::Branch16: {
                Opcode(op, op.opcode);
                const int32_t target = Value(operand);
                // Needs no range check: 16 bits with wrapping reach every address. LBEQ at $0100
                // to $0200 counts from $0104 and stores 00 FC.
                Emit16((target - ((pc_ + 2) & 0xFFFF)) & 0xFFFF);
                return;
            }
            case Kind::Lea:
                Opcode(op, op.opcode);
                Indexed(operand);
                return;
            case Kind::General: break;
        }
        // Tested before the comma, so that an immediate character constant holding a comma is not
        // taken for an indexed operand.
        if (!operand.empty() && operand[0] == '#') {
            if (op.imm < 0) throw AsmError{"no immediate form"};
            Opcode(op, op.imm);
            const int32_t v = Value(operand.substr(1));
            if (op.imm16)
                Emit16(v & 0xFFFF);
            else
                Byte(v);
            return;
        }
        if (operand.find(',') != std::string::npos || (!operand.empty() && operand[0] == '[')) {
            Opcode(op, op.idx);
            Indexed(operand);
            return;
        }
        // A reference, so the choice made in pass 1 is still there in pass 2. One slot for each
        // line is enough, as an instruction has at most one operand that needs it.
        int& form = forms_[lineNo_];
        std::string text = operand;
        if (!text.empty() && (text[0] == '<' || text[0] == '>')) {
            form = text[0] == '<' ? kDirect : kExtended;
            text = text.substr(1);
        }
        const std::optional<int32_t> v = Expression(text);
        // One byte is used when the high byte is zero. An unknown symbol gets the extended form
        // and keeps it: LDA of a later label at $20 is stored as B6 00 20, not 96 20.
        if (form == kUndecided) form = v && (*v & 0xFF00) == 0 ? kDirect : kExtended;
        if (form == kDirect) {
            Opcode(op, op.dir);
            Emit(v.value_or(0) & 0xFF);
        } else {
            Opcode(op, op.ext);
            Emit16(v.value_or(0) & 0xFFFF);
        }
    }

    // Writes the byte that describes the indexed mode, and any offset after it. The caller has
    // already written the opcode.
    void Indexed(std::string operand) {
        bool indirect = false;
        if (!operand.empty() && operand[0] == '[') {
            if (operand.back() != ']') throw AsmError{"missing ]"};
            indirect = true;
            operand = operand.substr(1, operand.size() - 2);
        }
        const int ind = indirect ? 0x10 : 0;
        const size_t comma = operand.rfind(',');
        // Brackets without a comma mean a plain address to read the pointer from: 0x9F and two
        // address bytes.
        if (comma == std::string::npos) {
            if (!indirect) throw AsmError{"bad indexed operand"};
            Emit(0x9F);
            Emit16(Value(operand) & 0xFFFF);
            return;
        }
        const std::string left = Trim(operand.substr(0, comma));
        std::string right = Upper(Trim(operand.substr(comma + 1)));
        if (right == "PC" || right == "PCR") {
            PcRelative(left, ind);
            return;
        }
        int mode = -1;
        // The double signs are tested before the single ones, which would match them too. The
        // numbers are the low bits of the mode byte, so ,Y++ gives 0x80 + 0x20 + 1 = 0xA1.
        if (right.size() >= 2 && right.compare(right.size() - 2, 2, "++") == 0)
            mode = 1;
        else if (!right.empty() && right.back() == '+')
            mode = 0;
        else if (right.rfind("--", 0) == 0)
            mode = 3;
        else if (!right.empty() && right[0] == '-')
            mode = 2;
        // With the mode known, the signs are removed so that only the register name is left to
        // look up.
        right.erase(
            std::remove_if(right.begin(), right.end(), [](char c) { return c == '+' || c == '-'; }),
            right.end());
        static const std::map<std::string, int> bases = {{"X", 0}, {"Y", 1}, {"U", 2}, {"S", 3}};
        const auto base = bases.find(right);
        if (base == bases.end()) throw AsmError{"bad index register " + right};
        const int rr = base->second << 5;
        if (mode >= 0) {
            if (!left.empty()) throw AsmError{"no offset with auto increment or decrement"};
            Emit(0x80 | rr | mode | ind);
            return;
        }
        // Register names win over symbols here, so a label called A, B or D cannot be used alone
        // as an offset.
        const std::string l = Upper(left);
        if (l.empty()) return Emit(0x84 | rr | ind);
        if (l == "A") return Emit(0x86 | rr | ind);
        if (l == "B") return Emit(0x85 | rr | ind);
        if (l == "D") return Emit(0x8B | rr | ind);
        int& form = forms_[lineNo_];
        std::string text = left;
        // Reading the first character is valid, since an empty offset has already returned above.
        if (text[0] == '<' || text[0] == '>') {
            form = text[0] == '<' ? kOffset8 : kOffset16;
            text = text.substr(1);
        }
        const std::optional<int32_t> v = Expression(text);
        // Picks the shortest form that holds the value, and the widest when it is still unknown,
        // so that whatever pass 2 finds will fit.
        if (form == kUndecided) {
            if (!v)
                form = kOffset16;
            else if (*v == 0)
                form = kOffsetNone;
            else if (*v >= -16 && *v <= 15 && !indirect)
                form = kOffset5;
            else if (*v >= -128 && *v <= 127)
                form = kOffset8;
            else
                form = kOffset16;
        }
        const int32_t off = v.value_or(0);
        switch (form) {
            case kOffsetNone: Emit(0x84 | rr | ind); break;
            // Bit 7 stays clear to mark this form, and a negative offset is cut to five bits: -1,X
            // gives 1F.
            case kOffset5: Emit(rr | (off & 0x1F)); break;
            case kOffset8:
                Emit(0x88 | rr | ind);
                Byte(off);
                break;
            default:
                Emit(0x89 | rr | ind);
                Emit16(off & 0xFFFF);
                break;
        }
    }

    // Takes the left side as the target address, not as a ready offset, for both PC and PCR, and
    // stores the distance from the next instruction.
    void PcRelative(const std::string& left, int ind) {
        int& form = forms_[lineNo_];
        std::string text = left;
        if (!text.empty() && (text[0] == '<' || text[0] == '>')) {
            form = text[0] == '<' ? kOffset8 : kOffset16;
            text = text.substr(1);
        }
        const std::optional<int32_t> target = Expression(text.empty() ? "0" : text);
        if (form == kUndecided) {
            // The counter is still before the mode byte, so the next instruction is two bytes on.
            // LEAX at $1000 to $1010 has the counter at $1001: $1010 - $1003 = $0D, and the short
            // form fits.
            const int32_t off8 = target.value_or(0) - (pc_ + 2);
            form = target && off8 >= -128 && off8 <= 127 ? kOffset8 : kOffset16;
        }
        if (form == kOffset8) {
            Emit(0x8C | ind);
            // The mode byte is now written, so one byte is added instead of two; the base is the
            // same as above.
            const int32_t off = target.value_or(0) - ((pc_ + 1) & 0xFFFF);
            // Still needed after the choice above, because a leading < forces the short form
            // whatever the distance.
            if (pass_ == 2 && (off < -128 || off > 127)) throw AsmError{"PCR offset out of range"};
            Emit(off & 0xFF);
        } else {
            Emit(0x8D | ind);
            Emit16((target.value_or(0) - ((pc_ + 2) & 0xFFFF)) & 0xFFFF);
        }
    }

    std::map<std::string, OpInfo> table_;
    std::vector<std::string> lines_;
    std::vector<int> forms_;
    std::map<std::string, int32_t> symbols_;
    std::set<std::string> defined_;
    std::array<uint8_t, 0x10000> memory_{};
    // Which addresses the current pass has written. It serves the overlap check and, after pass 2,
    // the limits of the image.
    std::array<bool, 0x10000> written_{};
    // Stays within 0 to $FFFF, as each place that moves it masks the result.
    int32_t pc_ = 0;
    int pass_ = 1;
    // Counts from 0, as it also indexes lines_ and forms_; error messages add 1.
    size_t lineNo_ = 0;
};

}  // namespace

// Each call uses a new assembler, so no symbols carry over from one source to the next. Source
// mistakes come back in the result's errors, not as exceptions.
AssemblyResult Assemble6809(const std::string& source) {
    // The assembler holds a 64 KB image twice over: keep it off the stack.
    auto assembler = std::make_unique<Assembler>(source);
    return assembler->Run();
}

}  // namespace orvex::tools
