#pragma once

// The script and call log of the printer library stand-ins.
//
// Environment:
//   KEL_STANDIN_SCRIPT  a script file (optional): one rule a line,
//                       "<key> <selector> <value...>", "#" starts a comment
//   KEL_STANDIN_LOG     the call log, appended, one call a line
//
// A selector "name#n" holds for the n-th call of that name only (counted
// from 1 within one route) and wins over a plain "name". The library may
// stay loaded between the driver's calls, so each stand-in starts afresh
// (script read again, counters and handles reset) at the first function of
// every route.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kel::standin {

class Script {
public:
    Script() { Reload(); }

    void Reload()
    {
        m_rules.clear();
        m_calls.clear();
        const char* path = std::getenv("KEL_STANDIN_SCRIPT");
        if (!path || !*path)
            return;
        if (FILE* f = std::fopen(path, "rb")) {
            char line[1024];
            while (std::fgets(line, sizeof line, f)) {
                std::string s(line);
                while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
                    s.pop_back();
                if (s.empty() || s[0] == '#')
                    continue;
                const auto a = s.find(' ');
                const auto b = a == std::string::npos ? std::string::npos : s.find(' ', a + 1);
                const std::string key = s.substr(0, a);
                const std::string selector = a == std::string::npos ? std::string() : s.substr(a + 1, b - a - 1);
                const std::string value = b == std::string::npos ? std::string() : s.substr(b + 1);
                m_rules[{key, selector}] = value;
            }
            std::fclose(f);
        }
    }

    // The value for key and selector at its n-th call, or Default.
    const std::string* Find(const std::string& Key, const std::string& Selector, int Call) const
    {
        auto it = m_rules.find({Key, Selector + "#" + std::to_string(Call)});
        if (it == m_rules.end())
            it = m_rules.find({Key, Selector});
        return it == m_rules.end() ? nullptr : &it->second;
    }
    int Number(const std::string& Key, const std::string& Selector, int Call, int Default) const
    {
        const std::string* v = Find(Key, Selector, Call);
        return v ? std::atoi(v->c_str()) : Default;
    }
    // Counts calls per name.
    int Next(const std::string& Name) { return ++m_calls[Name]; }

private:
    std::map<std::pair<std::string, std::string>, std::string> m_rules;
    std::map<std::string, int> m_calls;
};

inline void Log(const std::string& Line)
{
    const char* path = std::getenv("KEL_STANDIN_LOG");
    if (!path || !*path)
        return;
    if (FILE* f = std::fopen(path, "ab")) {
        std::fwrite(Line.data(), 1, Line.size(), f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

inline std::string Quote(const char* Text)
{
    return Text ? "\"" + std::string(Text) + "\"" : std::string("null");
}

inline std::string Hex(const unsigned char* Bytes, int Length)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < Length; ++i) {
        if (i)
            out += ' ';
        out += digits[Bytes[i] >> 4];
        out += digits[Bytes[i] & 15];
    }
    return out;
}

} // namespace kel::standin
