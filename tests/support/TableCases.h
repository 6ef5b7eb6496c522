#pragma once

// Helpers for tables of test cases: a case struct with a `name` field gives
// its name to the test and to failure messages.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace harbex::test {

struct CaseName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& p) const
    {
        return p.param.name;
    }
};

} // namespace harbex::test

template <class Case>
requires requires(const Case& c)
{
    c.name;
}
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}
