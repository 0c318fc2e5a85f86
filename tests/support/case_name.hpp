// Names each test of a table after its row's `name` text, every character
// that a test name cannot hold made '_'.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace hm_test {

struct case_name {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    }
};

}  // namespace hm_test
