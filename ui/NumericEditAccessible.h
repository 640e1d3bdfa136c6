#pragma once

#include <QAccessibleWidget>

namespace varlo
{

class NumericEdit;

// An entry field as assistive technology sees it: a text box whose text,
// caret and selection are answered here, at every offset and for every kind of
// boundary, from the field's own state. Qt 6.4's line-edit answers never return
// for some questions (a word asked for at the end of the text loops forever on
// the GUI thread), so no question may reach them. Text that assistive
// technology inserts goes through the field's typing rules like any keystroke;
// the read-only result field offers no editing at all.
class NumericEditAccessible : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface
{
public:
    explicit NumericEditAccessible(NumericEdit *field);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    NumericEdit *field() const;
};

// Makes every NumericEdit answer through NumericEditAccessible. Installing is
// cheap and happens once; Qt asks the factory only while assistive technology
// is listening.
void InstallNumericEditAccessibility();

} // namespace varlo
