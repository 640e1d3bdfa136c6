/*
 * Builds a menu of text encodings from a fixed table and reports the one picked, both through a
 * signal and through the stored name.
 */
#include "lotview/EncodingMenu.h"

#include "lotview/TextDecoder.h"

#include <QActionGroup>

namespace varlo::lotview
{

EncodingMenu::EncodingMenu(QWidget *parent) : QMenu(QStringLiteral("Text &encoding"), parent)
{
    struct Choice {
        const char *name; // as TextDecoder knows it; empty for automatic
        const char *label;
    };
    static constexpr Choice Choices[] = {
        {"", "&Automatic (UTF-8, otherwise Windows-1252)"},
        {"UTF-8", "&UTF-8"},
        {"windows-1252", "&Windows-1252 (Western Europe)"},
        {"ISO-8859-15", "ISO-8859-&15 (Western Europe, with €)"},
        {"windows-1250", "Windows-1250 (&Central Europe)"},
        {"windows-1251", "Windows-1251 (C&yrillic)"},
        {"windows-1254", "Windows-1254 (&Turkish)"},
        {"IBM850", "IBM &850 (DOS, Western Europe)"},
        {"macintosh", "&Mac OS Roman"},
    };
    auto *group = new QActionGroup(this);
    for (const Choice &choice : Choices) {
        const QByteArray name(choice.name);
        // An encoding this build cannot decode gets no entry. The empty name skips the test, as it
        // stands for automatic and not for a decoder.
        if (!name.isEmpty() && !TextDecoder(name).isValid())
            continue;
        QAction *action = addAction(QString::fromUtf8(choice.label));
        action->setCheckable(true);
        // Automatic starts checked, which agrees with m_encoding being empty at first.
        action->setChecked(name.isEmpty());
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, name] {
            // Stored before the signal goes out, so a slot that calls encoding() gets the new
            // name.
            m_encoding = name;
            emit encodingChosen(name);
        });
    }
}

} // namespace varlo::lotview
