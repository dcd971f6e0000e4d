/*
 * Keeps a table from test name to main function, filled by registerTest and searched by run.
 */
#include "testmain.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

std::map<std::string, LpTest::Main>& registeredTests()
{
    // Registration happens during static initialisation, across units in no fixed order; a local
    // static exists from the first call on.
    static std::map<std::string, LpTest::Main> tests;
    return tests;
}

// "tst_group" for ".../tst_group.cpp".
std::string testName(const char* sourceFile)
{
    std::string name(sourceFile);
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

bool LpTest::registerTest(const char* sourceFile, Main main)
{
    // A second file of the same base name replaces the first.
    registeredTests()[testName(sourceFile)] = main;
    return true;
}

int LpTest::run(const char* name, int argc, char* argv[])
{
    const auto test = registeredTests().find(name);
    if (test == registeredTests().end()) {
        std::fprintf(stderr, "This program holds no test %s.\n", name);
        return 1;
    }
    return test->second(argc, argv);
}
