#pragma once

// Tables of cases print as their case names in the test output, in test names and wherever
// GoogleTest shows GetParam(), instead of a dump like "56-byte object <...>". A test file brings
// the printer into the namespace of its case structs:
//
//     using kiv::test::PrintTo;
//     INSTANTIATE_TEST_SUITE_P(Cases, FindTable, ::testing::ValuesIn(kCases), kiv::test::CaseName{});

#include <ostream>
#include <string>
#include <string_view>

namespace kiv::test {

template <class Case>
concept NamedCase = requires(const Case &c) { std::string_view(c.name); };

// Found by argument-dependent lookup through the using-declaration; being constrained, it wins
// over GoogleTest's own byte printer.
template <NamedCase Case>
void PrintTo(const Case &c, std::ostream *os)
{
    *os << std::string_view(c.name);
}

struct CaseName {
    template <class Info>
    std::string operator()(const Info &info) const
    {
        return std::string(std::string_view(info.param.name));
    }
};

} // namespace kiv::test
