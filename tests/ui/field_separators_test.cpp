/*
 * Checks that the decimal and thousands marks are one setting for the whole process, which a field
 * consults both when it writes a number and when it reads one.
 */
#include "regional/FieldSeparators.h"
#include "ui/NumericEdit.h"

#include "calc/field_values.h"

#include <QTest>

using varlo::CurrentSeparators;
using varlo::NumericEdit;
using varlo::Separators;
using varlo::SetCurrentSeparators;

class FieldSeparatorsTest : public QObject
{
    Q_OBJECT

private slots:
    void areProcessWideAndUsedByEveryField();
};

void FieldSeparatorsTest::areProcessWideAndUsedByEveryField()
{
    constexpr Separators pointDecimal{u'.', u','};
    constexpr Separators commaDecimal{u',', u'.'};
    const Separators before = CurrentSeparators();
    QVERIFY(before == pointDecimal);

    NumericEdit field;
    SetCurrentSeparators(commaDecimal);
    QVERIFY(CurrentSeparators() == commaDecimal);
    field.setNumberValue(12.5);
    QCOMPARE(field.text(), QStringLiteral("12,5"));
    QCOMPARE(field.numberValue(), 12.5);

    // The field is not rewritten by the change: its text stays 12,5, but the comma is now a
    // thousands mark, so it reads 125.
    SetCurrentSeparators(before);
    QVERIFY(CurrentSeparators() == pointDecimal);
    // A text shown with the old separators is read with the new ones.
    QCOMPARE(field.numberValue(), 125.0);
}

QTEST_MAIN(FieldSeparatorsTest)
#include "field_separators_test.moc"
