/*
 * Pins down how a group box with a check box in its caption enables and disables its children.
 * Form builds a small dialog and logs the two click events; the tests drive it through
 * assignments, mouse clicks, font changes and enable changes, then compare the children's states.
 * Two notions of enabled run through the checks: isEnabled(), which depends on the ancestors too,
 * and OwnEnabled(), which shows whether the group wrote to a child itself. A click, by the user or
 * raised by an assignment, applies the box state to the children, while enabling or disabling the
 * group follows narrower rules.
 */
#include "controls/check_group_box.h"
#include "support/qt_test_wait.h"
#include "support/widget_test_main.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <algorithm>
#include <map>
#include <vector>

using ostrel::TCheckGroupBox;
using ostrel::TLeftRight;

// BoxAlignment_data passes this enumeration through QTest's data table, which stores values by
// meta-type. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(TLeftRight)

namespace {

// The child's own enabled flag; isEnabled() is also false while any ancestor is disabled.
bool OwnEnabled(const QWidget* widget) {
    return widget->isEnabledTo(widget->parentWidget());
}

int TextWidth(const QWidget* widget, const QString& text) {
    return QFontMetrics(widget->font()).horizontalAdvance(text);
}

// A check group box on a host window, holding a push button, a label and a radio group with two
// buttons, applied by one Checked assignment as a settings dialog would.
struct Form {
    // Declared first because the members below are built in declaration order, each under a widget
    // that must already exist. The host's destructor deletes the whole tree, so the raw pointers
    // are never deleted by hand.
    QWidget host;
    TCheckGroupBox* group = new TCheckGroupBox(&host);
    QPushButton* button = new QPushButton(QStringLiteral("Folder"), group);
    QLabel* label = new QLabel(QStringLiteral("Prefix"), group);
    QGroupBox* radios = new QGroupBox(group);
    QRadioButton* first = new QRadioButton(QStringLiteral("Daily"), radios);
    QRadioButton* second = new QRadioButton(QStringLiteral("Weekly"), radios);
    std::vector<QString> events;

    explicit Form(bool checked = true) {
        host.resize(400, 300);
        group->setGeometry(10, 10, 300, 200);
        group->SetCaption(QStringLiteral("Log to files"));
        // The member initializers have already created the children, so this assignment reaches
        // them, even when it repeats the box's initial ticked state.
        group->SetChecked(checked);
        // The handlers are installed after SetChecked so that the log starts empty. Otherwise the
        // clicks of the initial assignment would add to the counts that AssignChecked and
        // AssignCheckedEnables expect.
        group->SetOnClick([this](QObject* sender) {
            events.push_back(sender == group ? QStringLiteral("click") : QStringLiteral("?"));
        });
        group->SetOnCheckBoxClick([this](QObject* sender) {
            events.push_back(sender == group ? QStringLiteral("box") : QStringLiteral("?"));
        });
    }

    // Every widget below the group with its own enabled flag.
    std::map<const QWidget*, bool> OwnFlags() const {
        // findChildren searches at any depth, so the map holds the check box and the radio buttons
        // as well as the direct children. Comparing two maps thus also reveals a write to a widget
        // that a test does not name.
        std::map<const QWidget*, bool> flags;
        for (const QWidget* widget : group->findChildren<QWidget*>())
            flags[widget] = OwnEnabled(widget);
        return flags;
    }

    int BoxClicks() const {
        return static_cast<int>(std::count(events.begin(), events.end(), QStringLiteral("box")));
    }
};

} // namespace

// QTest runs a test once for each row of the function with the same name plus _data. Each run
// builds its own widgets, so no state carries over between rows.
class CheckGroupBoxTest : public QObject {
    Q_OBJECT

private slots:
    void Construction() {
        TCheckGroupBox group;
        QVERIFY(group.CheckBox() != nullptr);
        QCOMPARE(group.CheckBox()->parentWidget(), &group);
        // The box starts with a fixed size: the rule checked in CaptionFit would give an empty
        // caption 0 + 21 = 21 pixels, not 18.
        QCOMPARE(group.CheckBox()->geometry(), QRect(6, 0, 18, 17));
        QCOMPARE(group.Caption(), QString());
        QCOMPARE(group.title(), QString());
        QVERIFY(group.Checked());
        QVERIFY(group.CheckedEnables());
        QVERIFY(group.ChildrenEnabled());
        QCOMPARE(group.BoxAlignment(), TLeftRight::taRightJustify);
        QCOMPARE(group.CheckBox()->layoutDirection(), Qt::LeftToRight);
    }

    // The rows follow one rule: children are enabled when (state == Qt::Checked) equals
    // checkedEnables. Grayed is not Checked, so it gives false == true, disabled, in the normal
    // sense and false == false, enabled, in the inverted one.
    void EnableSense_data() {
        QTest::addColumn<bool>("checkedEnables");
        QTest::addColumn<Qt::CheckState>("state");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("ticked enables") << true << Qt::Checked << true;
        QTest::newRow("clear disables") << true << Qt::Unchecked << false;
        QTest::newRow("grayed counts as clear") << true << Qt::PartiallyChecked << false;
        QTest::newRow("inverted: ticked disables") << false << Qt::Checked << false;
        QTest::newRow("inverted: clear enables") << false << Qt::Unchecked << true;
        QTest::newRow("inverted: grayed enables") << false << Qt::PartiallyChecked << true;
    }

    void EnableSense() {
        QFETCH(bool, checkedEnables);
        QFETCH(Qt::CheckState, state);
        QFETCH(bool, enabled);
        Form form;
        form.group->CheckBox()->setCheckState(state);
        // Assigned last because this setter applies the state even when the value stays the same.
        // The checks below therefore do not depend on what setCheckState alone does to the
        // children.
        form.group->SetCheckedEnables(checkedEnables);

        QCOMPARE(form.group->Checked(), state == Qt::Checked);
        QCOMPARE(form.group->ChildrenEnabled(), enabled);
        // The box is a child of the group too, but must be left out when the children are
        // disabled, or the user could not tick it again.
        QVERIFY(form.group->CheckBox()->isEnabled());
        QCOMPARE(form.button->isEnabled(), enabled);
        QCOMPARE(form.label->isEnabled(), enabled);
        QCOMPARE(form.radios->isEnabled(), enabled);
        // The radio buttons follow their group; they are not visited themselves.
        QCOMPARE(form.first->isEnabled(), enabled);
        QVERIFY(OwnEnabled(form.first));
        QVERIFY(OwnEnabled(form.second));
    }

    void UserClickRaisesEventsOnce() {
        Form form;
        form.host.show();
        QVERIFY(ostrel::test::WindowExposed(&form.host));
        // Both flags start at the opposite of what is expected, so a handler that never runs fails
        // the test.
        bool enabledAtClick = false;
        bool enabledAtBox = true;
        // These handlers replace the ones from Form; if both ran, the log would hold four entries
        // for one click.
        form.group->SetOnClick([&](QObject*) {
            form.events.push_back(QStringLiteral("click"));
            enabledAtClick = form.button->isEnabled();
        });
        form.group->SetOnCheckBoxClick([&](QObject* sender) {
            // On a mismatch QCOMPARE returns from the lambda only. The failure is recorded, and
            // "box" is then missing from the events compared below.
            QCOMPARE(sender, form.group);
            form.events.push_back(QStringLiteral("box"));
            enabledAtBox = form.button->isEnabled();
        });

        QTest::mouseClick(form.group->CheckBox(), Qt::LeftButton);

        QVERIFY(!form.group->Checked());
        QCOMPARE(form.events, (std::vector<QString>{"click", "box"}));
        // OnClick comes before the children change, OnCheckBoxClick after.
        QVERIFY(enabledAtClick);
        QVERIFY(!enabledAtBox);

        QTest::mouseClick(form.group->CheckBox(), Qt::LeftButton);
        QVERIFY(form.group->Checked());
        QCOMPARE(form.BoxClicks(), 2);
        QVERIFY(form.button->isEnabled());
    }

    // Assigning a new value raises the pair of events twice, assigning the current value once. A
    // user's click also changes the state but raises the pair only once, as
    // UserClickRaisesEventsOnce checks.
    void AssignChecked_data() {
        QTest::addColumn<bool>("initial");
        QTest::addColumn<bool>("value");
        QTest::addColumn<int>("clicks");
        QTest::newRow("ticked to clear") << true << false << 2;
        QTest::newRow("clear to ticked") << false << true << 2;
        QTest::newRow("ticked again") << true << true << 1;
        QTest::newRow("clear again") << false << false << 1;
    }

    void AssignChecked() {
        QFETCH(bool, initial);
        QFETCH(bool, value);
        QFETCH(int, clicks);
        Form form(initial);

        form.group->SetChecked(value);

        QCOMPARE(form.group->Checked(), value);
        QCOMPARE(form.BoxClicks(), clicks);
        // Counts OnClick as well: ticked to clear gives 2 box clicks and 4 events in total.
        QCOMPARE(form.events.size(), std::size_t(2 * clicks));
        QCOMPARE(form.button->isEnabled(), value);
        QCOMPARE(form.label->isEnabled(), value);
    }

    void AssignCheckedEnables_data() {
        QTest::addColumn<bool>("groupEnabled");
        QTest::addColumn<bool>("value");
        QTest::addColumn<int>("clicks");
        QTest::newRow("same value still applies") << true << true << 1;
        QTest::newRow("other value") << true << false << 1;
        QTest::newRow("group disabled") << false << false << 0;
    }

    void AssignCheckedEnables() {
        QFETCH(bool, groupEnabled);
        QFETCH(bool, value);
        QFETCH(int, clicks);
        Form form;
        form.group->setEnabled(groupEnabled);
        // Taken after the group is disabled, because disabling a ticked group already changes the
        // flags of its leaves. What remains to compare is the effect of SetCheckedEnables alone.
        const auto before = form.OwnFlags();

        form.group->SetCheckedEnables(value);

        // A disabled group still stores the new value; it only raises no click and leaves the
        // children as they are.
        QCOMPARE(form.group->CheckedEnables(), value);
        QCOMPARE(form.BoxClicks(), clicks);
        if (groupEnabled) {
            // The box is ticked here, so the children's state equals the value itself.
            QCOMPARE(form.button->isEnabled(), value);
            QCOMPARE(form.radios->isEnabled(), value);
        } else {
            QVERIFY(form.OwnFlags() == before);
        }
    }

    // The limit is strict: the group must be wider than the text plus 25. For a text of 150
    // pixels, a group of 175 refuses the caption and one of 176 takes it.
    void CaptionFit_data() {
        QTest::addColumn<int>("extra");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("text + 24 refuses") << 24 << false;
        QTest::newRow("text + 25 refuses") << 25 << false;
        QTest::newRow("text + 26 accepts") << 26 << true;
        QTest::newRow("wide group accepts") << 200 << true;
    }

    void CaptionFit() {
        QFETCH(int, extra);
        QFETCH(bool, accepted);
        TCheckGroupBox group;
        group.resize(400, 100);
        const QString old = QStringLiteral("Old");
        group.SetCaption(old);
        QCOMPARE(group.CheckBox()->width(), TextWidth(&group, old) + 21);
        const QString text = QStringLiteral("Write a new file every day");
        const int width = TextWidth(&group, text);
        // Guards the rows: without a measurable text the limits would not depend on the caption at
        // all.
        QVERIFY(width > 0);

        // The group is resized before the assignment because the caption is judged against the
        // width at that moment. The old caption is much shorter and was accepted at 400 pixels.
        group.resize(width + extra, 100);
        group.SetCaption(text);

        // A refused caption leaves the previous one in place, together with the box width that
        // belongs to it.
        QCOMPARE(group.Caption(), accepted ? text : old);
        QCOMPARE(group.CheckBox()->text(), group.Caption());
        QCOMPARE(group.CheckBox()->width(), TextWidth(&group, group.Caption()) + 21);
        QCOMPARE(group.title(), QString());
    }

    void FontChange_data() {
        QTest::addColumn<bool>("fromParent");
        QTest::newRow("group's own font") << false;
        QTest::newRow("font of the parent") << true;
    }

    void FontChange() {
        QFETCH(bool, fromParent);
        Form form;
        QCOMPARE(form.group->CheckBox()->height(), 17);
        QFont font = form.group->font();
        font.setPixelSize(40);
        // Makes sure the new font cannot pass by chance: a box that kept its initial height of 17
        // has to fail the geometry check below.
        QVERIFY(QFontMetrics(font).height() != 17);

        if (fromParent)
            form.host.setFont(font);
        else
            form.group->setFont(font);

        // Read back from the group after the change, so the second row measures the font Qt has
        // passed down from the host.
        const QFontMetrics metrics(form.group->font());
        QCOMPARE(
            form.group->CheckBox()->geometry(),
            QRect(6, 0, metrics.horizontalAdvance(form.group->Caption()) + 21, metrics.height()));
    }

    void DisableWhileTicked() {
        Form form;

        form.group->setEnabled(false);

        QVERIFY(!OwnEnabled(form.group->CheckBox()));
        QVERIFY(!OwnEnabled(form.button));
        // Leaves at any depth are disabled; the radio group holding them is not itself changed.
        QVERIFY(!OwnEnabled(form.first));
        QVERIFY(!OwnEnabled(form.second));
        QVERIFY(OwnEnabled(form.radios));
        // A label is changed by clicks only.
        QVERIFY(OwnEnabled(form.label));

        form.group->setEnabled(true);

        // Uses isEnabled() on purpose: it holds only if the widget and its ancestors up to the
        // window are enabled again.
        for (const QWidget* widget : form.group->findChildren<QWidget*>())
            QVERIFY2(widget->isEnabled(), qPrintable(widget->metaObject()->className()));
    }

    void DisableWhileClear() {
        Form form(false);
        // In a clear group the button, the label and the radio group are disabled, but the radio
        // buttons still have their own flag set. The comparison below would therefore show it if
        // disabling the group wrote to these leaves as it does when ticked.
        const auto before = form.OwnFlags();

        form.group->setEnabled(false);

        QVERIFY(!OwnEnabled(form.group->CheckBox()));
        auto expected = before;
        expected[form.group->CheckBox()] = false;
        QVERIFY(form.OwnFlags() == expected);

        form.group->setEnabled(true);

        // Only the box comes back. The children stay disabled because the box is still clear, and
        // the radio buttons through their parent.
        QVERIFY(form.group->CheckBox()->isEnabled());
        QVERIFY(!form.button->isEnabled());
        QVERIFY(!form.label->isEnabled());
        QVERIFY(!form.first->isEnabled());
        QVERIFY(!form.second->isEnabled());
    }

    void NestedGroup_data() {
        QTest::addColumn<bool>("innerChecked");
        QTest::newRow("inner ticked") << true;
        QTest::newRow("inner clear") << false;
    }

    void NestedGroup() {
        QFETCH(bool, innerChecked);
        Form form;
        auto* inner = new TCheckGroupBox(form.group);
        inner->setGeometry(10, 30, 200, 100);
        auto* leaf = new QPushButton(QStringLiteral("Inner"), inner);
        inner->SetChecked(innerChecked);

        form.group->setEnabled(false);

        QVERIFY(!OwnEnabled(inner->CheckBox()));
        QVERIFY(!OwnEnabled(leaf));
        // The inner group is a container, so like the radio group it keeps its own flag while the
        // leaves inside it are disabled.
        QVERIFY(OwnEnabled(inner));

        form.group->setEnabled(true);

        QVERIFY(inner->isEnabled());
        QVERIFY(inner->CheckBox()->isEnabled());
        // The inner box decides about its own leaf: enabling the outer group must not enable a
        // button that a clear inner group holds disabled.
        QCOMPARE(leaf->isEnabled(), innerChecked);
        QVERIFY(form.first->isEnabled());
    }

    void ChildAddedLater_data() {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("childEnabled");
        QTest::newRow("enabled child in a clear group") << false << true;
        QTest::newRow("disabled child in a ticked group") << true << false;
    }

    void ChildAddedLater() {
        QFETCH(bool, checked);
        QFETCH(bool, childEnabled);
        Form form(checked);
        auto* child = new QPushButton(QStringLiteral("Late"), form.group);
        child->setEnabled(childEnabled);

        // Neither enable change of a clear group nor anything else but a click touches it.
        if (!checked) {
            // Done for the clear group only, since enable changes of a ticked group do write to
            // its leaves, as DisableWhileTicked shows.
            form.group->setEnabled(false);
            form.group->setEnabled(true);
        }
        QCOMPARE(child->isEnabled(), childEnabled);

        // Repeats the current value, which still raises one click. That click brings the late
        // child in line and overrides the flag it was given: enabled becomes disabled in the clear
        // group, and the reverse in the ticked one.
        form.group->SetChecked(checked);
        QCOMPARE(child->isEnabled(), checked);
    }

    void AncestorEnableChangesNoChild() {
        Form form;
        // Disabled by the dialog for reasons of its own after the group applied its state.
        form.second->setEnabled(false);
        const auto before = form.OwnFlags();

        // Qt reports an enabled change to the group for an ancestor's change as well. Treating
        // that like a change of the group itself would write to the leaves and could enable the
        // second radio button again below.
        form.host.setEnabled(false);
        QVERIFY(!form.first->isEnabled());
        QVERIFY(form.OwnFlags() == before);

        form.host.setEnabled(true);
        QVERIFY(form.OwnFlags() == before);
        QVERIFY(form.group->CheckBox()->isEnabled());
        QVERIFY(form.first->isEnabled());
        QVERIFY(!form.second->isEnabled());
    }

    // The alignment alone sets the box's direction. In the last row the group runs right to left,
    // yet the box must stay left to right to keep its text on the right.
    void BoxAlignment_data() {
        QTest::addColumn<TLeftRight>("alignment");
        QTest::addColumn<Qt::LayoutDirection>("groupDirection");
        QTest::addColumn<Qt::LayoutDirection>("boxDirection");
        QTest::newRow("text left of the box")
            << TLeftRight::taLeftJustify << Qt::LeftToRight << Qt::RightToLeft;
        QTest::newRow("text right of the box")
            << TLeftRight::taRightJustify << Qt::LeftToRight << Qt::LeftToRight;
        QTest::newRow("text right of the box in a right-to-left group")
            << TLeftRight::taRightJustify << Qt::RightToLeft << Qt::LeftToRight;
    }

    void BoxAlignment() {
        QFETCH(TLeftRight, alignment);
        QFETCH(Qt::LayoutDirection, groupDirection);
        QFETCH(Qt::LayoutDirection, boxDirection);
        Form form;
        form.group->setLayoutDirection(groupDirection);

        form.group->SetBoxAlignment(alignment);

        QCOMPARE(form.group->BoxAlignment(), alignment);
        QCOMPARE(form.group->CheckBox()->layoutDirection(), boxDirection);
        // The box keeps its left offset in these rows; it is not mirrored to the other edge in a
        // right-to-left group.
        QCOMPARE(form.group->CheckBox()->x(), 6);
    }
};

OSTREL_WIDGET_TEST_MAIN(CheckGroupBoxTest)
#include "check_group_box_test.moc"
