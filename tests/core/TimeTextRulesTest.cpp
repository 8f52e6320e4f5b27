/*
 * These table-driven tests pin which texts the time rules accept as storable. A checker returns an
 * empty string for a good text and otherwise a message whose opening words name the field at
 * fault, so the cases compare only that opening. Whether a field is filled in at all is asked
 * separately, through a function returning bool.
 */
#include <gtest/gtest.h>

#include "timemgmt/TimeTextRules.h"

using namespace veldrin;

TEST(TimeTextRulesTest, TimeProjectTexts) {
    struct Case {
        const char* name;
        const char* client;
        const char* id;
        const char* startsWith;  // "" = storable
    } cases[] = {
        {"Web", "Acme", "P-1", ""},
        {" ", " ", " ", ""},
        {"@", "c", "i", "A time project cannot be named \"@\""},
        {"@@", "@", "@", ""},  // only a whole name of "@" ends the list
        {"a;b", "c", "i", "The project name"},
        {"n", "\"c\"", "i", "The client"},
        {"n", "c", "1;2", "The project ID"},
    };
    for (const Case& c : cases) {
        std::string problem = TimeProjectTextProblem(c.name, c.client, c.id);
        EXPECT_TRUE(problem.starts_with(c.startsWith)) << c.name << ": " << problem;
        // An empty startsWith matches every message, so for storable rows this line is the real
        // check: the message must be empty exactly when the row expects none.
        EXPECT_EQ(problem.empty(), *c.startsWith == '\0') << c.name;
    }
    EXPECT_TRUE(TimeCategoryTextProblem("Design").empty());
    EXPECT_FALSE(TimeCategoryTextProblem("De;sign").empty());
}

TEST(TimeTextRulesTest, UsageRecordNamesTheFirstFieldAtFault) {
    UsageRecord good;
    // Commas pass, as in "01,00" and "fine, really"; the loop below shows that a double quote does
    // not.
    good.Fields = {"Acme", "Web", "P-1", "12/21/26", "kari", "Design", "01,00", "Yes", "fine, really"};
    EXPECT_TRUE(UsageRecordProblem(good).empty());
    struct Case {
        UsageField field;
        const char* named;
    } cases[] = {
        {kUsageClient, "The client"},       {kUsageProject, "The project "},
        {kUsageProjectId, "The project ID"}, {kUsageUser, "The user name"},
        {kUsageTimeCategory, "The time catagory"}, {kUsageComment, "The comment"},
    };
    for (const Case& c : cases) {
        // Each round starts from a fresh copy of the good record, so the replaced field is the
        // only one that can be named.
        UsageRecord bad = good;
        bad[c.field] = "x\"y";
        std::string problem = UsageRecordProblem(bad);
        EXPECT_TRUE(problem.starts_with(c.named)) << problem;
        EXPECT_NE(problem.find("not written"), std::string::npos);
    }
}

TEST(TimeTextRulesTest, ATimeProjectNeedsAllThreeTexts) {
    struct Case {
        const char* name;
        const char* client;
        const char* id;
        bool filled;
    } cases[] = {
        {"Web", "Acme", "P-1", true},
        {" ", " ", " ", true},  // a blank is a text; only an empty field is missing
        {"", "Acme", "P-1", false},
        {"Web", "", "P-1", false},
        {"Web", "Acme", "", false},
        {"", "", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AllTimeProjectFieldsFilled(c.name, c.client, c.id), c.filled)
            << '"' << c.name << "\" \"" << c.client << "\" \"" << c.id << '"';
}
