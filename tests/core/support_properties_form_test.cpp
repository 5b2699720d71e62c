// The properties form: one labelled value per column, the label width set by the widest title,
// and the dialog's height and OK button fitted to the rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/row_properties.h"
#include "support/properties_form.h"
#include "tests/core/report_view_rows.h"

namespace zembrin {
namespace {

// Prototypes as the dialog template gives them at some font: label 90 wide, value box from 104
// to 476, OK button 75 x 23.
PropertiesFormInput Prototypes(std::size_t fields, std::optional<std::vector<int>> widths) {
    PropertiesFormInput input;
    input.LabelPrototype = {11, 13, 90, 16};
    input.ValuePrototype = {104, 11, 372, 20};
    input.Ok = {401, 333, 75, 23};
    input.FieldCount = fields;
    input.TitleWidths = std::move(widths);
    return input;
}

TEST(PropertiesFormTest, RowsStackFromThePrototypesWithTheWidestTitleSettingTheLabels) {
    std::vector<int> widths(17, 40);
    widths[9] = 120;
    const PropertiesForm form = LayOutPropertiesForm(Prototypes(17, widths));
    ASSERT_EQ(form.Labels.size(), 17u);
    ASSERT_EQ(form.Values.size(), 17u);
    EXPECT_EQ(form.LabelWidth, 130);
    for (int i = 0; i < 17; ++i) {
        const int step = i * (20 + kPropertyRowGap);
        EXPECT_EQ(form.Labels[static_cast<std::size_t>(i)], (FormRect{11, 13 + step, 130, 16}));
        // Moved right by 40 and narrowed by 40: the right edge stays at 476.
        EXPECT_EQ(form.Values[static_cast<std::size_t>(i)], (FormRect{144, 11 + step, 332, 20}));
    }
    EXPECT_EQ(form.ClientHeight, 17 * 24 + 23 + 21);
    EXPECT_EQ(form.Ok, (FormRect{401, form.ClientHeight - 23 - 5, 75, 23}));
}

TEST(PropertiesFormTest, LabelWidthFollowsTheTitlesBothWays) {
    struct Case {
        const char* name;
        std::optional<std::vector<int>> widths;
        int labelWidth;
        int valueLeft;
    };
    const Case cases[] = {
        {"short titles widen the value boxes", std::vector<int>{30, 12}, 40, 54},
        {"unmeasured titles keep the prototype", std::nullopt, 90, 104},
        // A title longer than the room leaves the value box half its width.
        {"a very long title is cut", std::vector<int>{30, 900}, 276, 290},
    };
    for (const Case& c : cases) {
        const PropertiesForm form = LayOutPropertiesForm(Prototypes(2, c.widths));
        EXPECT_EQ(form.LabelWidth, c.labelWidth) << c.name;
        ASSERT_EQ(form.Values.size(), 2u) << c.name;
        EXPECT_EQ(form.Labels[1].Width, c.labelWidth) << c.name;
        EXPECT_EQ(form.Values[1].Left, c.valueLeft) << c.name;
        EXPECT_EQ(form.Values[1].Left + form.Values[1].Width, 476) << c.name;
    }
}

TEST(PropertiesFormTest, TallerValuesAndNoFields) {
    PropertiesFormInput input = Prototypes(3, std::vector<int>{50, 50, 50});
    input.LinesPerValue = 2;
    input.RowGap = 6;
    const PropertiesForm tall = LayOutPropertiesForm(input);
    EXPECT_EQ(tall.Values[2], (FormRect{74, 11 + 2 * 46, 402, 40}));
    EXPECT_EQ(tall.ClientHeight, 3 * 46 + 23 + 21);

    const PropertiesForm empty = LayOutPropertiesForm(Prototypes(0, std::vector<int>{}));
    EXPECT_TRUE(empty.Labels.empty());
    EXPECT_EQ(empty.LabelWidth, 0);
    EXPECT_EQ(empty.ClientHeight, 23 + 21);
    EXPECT_EQ(empty.Ok.Top, 23 + 21 - 23 - 5);
}

TEST(PropertiesFormTest, LabelsAreTitlesWithAColonCutToTheLimit) {
    EXPECT_EQ(PropertyLabel(u"SSID"), u"SSID:");
    EXPECT_EQ(PropertyLabel(u""), u":");
    const std::u16string fits(kMaxPropertyLabelCount - 1, u'x');
    EXPECT_EQ(PropertyLabel(fits), fits + u":");
    const std::u16string longer(kMaxPropertyLabelCount + 20, u'y');
    EXPECT_EQ(PropertyLabel(longer), std::u16string(kMaxPropertyLabelCount, u'y'));
}

TEST(PropertiesFormTest, RowFieldsFollowTheColumnDefinitions) {
    test::TextList list;
    ASSERT_TRUE(list.AddRow(test::MakeRow(u"first")));
    ASSERT_TRUE(list.AddRow(test::MakeRow(u"second", 7)));
    std::vector<ColumnDef> defs(kReportColumnCount);
    for (int column = 0; column < kReportColumnCount; ++column) {
        defs[static_cast<std::size_t>(column)].Id = column;
        defs[static_cast<std::size_t>(column)].Title =
            u"T" + std::u16string(1, static_cast<char16_t>(u'a' + column));
    }
    const std::vector<PropertyField> fields = RowPropertyFields(list, defs, 1);
    ASSERT_EQ(fields.size(), static_cast<std::size_t>(kReportColumnCount));
    EXPECT_EQ(fields[0].Title, u"Ta");
    EXPECT_EQ(fields[0].Value, u"second");
    EXPECT_EQ(fields[1].Value, u"7");
    EXPECT_EQ(fields[16].Title, u"Tq");
    EXPECT_EQ(fields[16].Value, u"second/16");
    EXPECT_TRUE(RowPropertyFields(list, defs, 2).empty());
}

}  // namespace
}  // namespace zembrin
