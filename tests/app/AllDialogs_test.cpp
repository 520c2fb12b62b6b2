#include "ui/DialogCatalog.h"

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/DialogForm.h"
#include "ui/grid/GEdit.h"

namespace ORV_UNITY_ID {

namespace {

// A control asking for a value, which a person must be able to tell from
// its label (the edit of a combo or spin box is part of that control).
bool IsValueField(const QWidget* w)
{
    if (qobject_cast<const QScrollBar*>(w))
        return false;
    // A grid's cell editor is labelled by its row and column titles.
    if (dynamic_cast<const TGEdit*>(w))
        return false;
    if (qobject_cast<const QLineEdit*>(w))
        return !qobject_cast<const QComboBox*>(w->parentWidget()) &&
               !qobject_cast<const QAbstractSpinBox*>(w->parentWidget());
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
}

bool HasText(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w))
        return !l->text().isEmpty();
    return qobject_cast<const QAbstractButton*>(w) != nullptr;
}

// Whether a part of the control lies outside one of the widgets that hold it
// (a group box narrower than its rows), or under a sibling shown later.
bool Clipped(const QWidget* w, const QWidget* dialog)
{
    for (const QWidget* c = w; c != dialog && c->parentWidget(); c = c->parentWidget()) {
        const QWidget* p = c->parentWidget();
        if (!p->rect().contains(c->geometry()))
            return true;
        if (p == w->parentWidget())
            for (const QObject* o : p->children()) {
                auto* s = qobject_cast<const QWidget*>(o);
                if (s && s != c && s->isVisibleTo(dialog) && !s->isWindow() && s->geometry().intersects(c->geometry()) &&
                    (HasText(s) || IsValueField(s)))
                    return true;
            }
    }
    return false;
}

std::string Describe(const QWidget* w)
{
    return std::string(w->metaObject()->className()) + " id " + std::to_string(CtrlId(w)) + " \"" +
           FromQ(w->objectName()) + "\"";
}

// The findings of one shown dialog; empty when it keeps every rule.
std::vector<std::string> Findings(QWidget* dialog)
{
    std::vector<std::string> out;
    for (const QSize s : {dialog->sizeHint(), dialog->size()})
        if (s.width() > 1280 || s.height() > 720)
            out.push_back((s == dialog->size() ? "size " : "size hint ") + std::to_string(s.width()) + " x " +
                          std::to_string(s.height()) + " min " + std::to_string(dialog->minimumSize().height()) + " hint " + std::to_string(dialog->sizeHint().height()));
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(dialog))
            continue;
        if (IsValueField(w) && FieldLabelText(w).isEmpty())
            out.push_back("no label: " + Describe(w));
        // A field named by one choice of a radio group lies on that choice's
        // line, right beside it.
        if (auto* b = qobject_cast<QRadioButton*>(w->property("fieldLabel").value<QObject*>());
            b && IsValueField(w) && b->isVisibleTo(dialog)) {
            const QRect label(b->mapTo(dialog, QPoint(0, 0)), b->size());
            const QRect field(w->mapTo(dialog, QPoint(0, 0)), w->size());
            if (field.center().y() < label.top() || field.center().y() > label.bottom() ||
                field.left() < label.right() || field.left() - label.right() > 40)
                out.push_back("field away from its choice \"" + FromQ(b->text()) + "\": " + Describe(w));
        }
        // A value field shows at least a number like 297.1 whole.
        if (auto* e = qobject_cast<QLineEdit*>(w); e && IsValueField(w) &&
            e->width() < e->fontMetrics().horizontalAdvance(QStringLiteral("297.1")) + 8)
            out.push_back("field too narrow (" + std::to_string(e->width()) + " px): " + Describe(w));
        if (auto* b = qobject_cast<QPushButton*>(w); b && b->text().trimmed().isEmpty() && b->icon().isNull())
            out.push_back("button without text: " + Describe(w));
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty() && l->pixmap().isNull()) {
            const bool cut = l->wordWrap() ? l->height() < l->heightForWidth(l->width())
                                           : l->width() < l->sizeHint().width();
            if (cut)
                out.push_back("cut label: \"" + FromQ(l->text()) + "\"");
            if (ShowsLiteralAmpersand(l))
                out.push_back("label shows its '&': \"" + FromQ(l->text()) + "\"");
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !qobject_cast<QPushButton*>(w)) {
            if (b->width() < b->sizeHint().width())
                out.push_back("cut text: \"" + FromQ(b->text()) + "\"");
        }
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || IsValueField(w))
            if (Clipped(w, dialog))
                out.push_back("covered or clipped: " + Describe(w));
    }
    return out;
}

TEST(AllDialogs, EveryDialogFitsLabelsItsFieldsAndShowsWholeTexts)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    const std::vector<CatalogEntry> catalog = DialogCatalog();
    std::set<std::string> names;
    for (const CatalogEntry& e : catalog)
        names.insert(e.name);
    // The catalogue comes from the dialogs' own sources; these three are
    // among them.
    for (const char* name : {"auto_match_19300", "stack_options_19100", "stack_sigma_export"})
        EXPECT_EQ(names.count(name), 1u) << name;

    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts/dialogs";
    QDir().mkpath(dir);
    QWidget parent;
    parent.resize(1280, 720);
    parent.show();
    for (const CatalogEntry& entry : catalog) {
        SCOPED_TRACE(entry.name);
        ModalDriver driver;
        bool looked = false;
        driver.Then([&](QWidget* modal) {
            looked = true;
            QApplication::processEvents();
            for (const std::string& f : Findings(modal))
                ADD_FAILURE() << f;
            EXPECT_TRUE(modal->grab().save(dir + "/" + entry.name + ".png"));
            // Cancelled as the user would: its button (a running job is
            // paused first, which enables it), else the close box.
            QPointer<QWidget> open = modal;
            for (int click = 0; click < 3 && open && open->isVisible(); ++click) {
                if (QWidget* cancel = FindCtrl(modal, IDCANCEL); cancel && !cancel->isEnabled()) {
                    ModalDriver::ClickCtrl(modal, IDOK);
                    QApplication::processEvents();
                }
                if (!ModalDriver::ClickCtrl(modal, IDCANCEL))
                    if (auto* d = qobject_cast<QDialog*>(modal))
                        d->reject();
                QApplication::processEvents();
            }
        });
        entry.run(&parent);
        EXPECT_TRUE(looked);
        EXPECT_FALSE(driver.TimedOut());
    }
}

} // namespace

namespace {

// The text a field shows, whatever kind of text field it is.
QString FieldText(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w))
        return e->toPlainText();
    if (auto* e = qobject_cast<const QTextEdit*>(w))
        return e->toPlainText();
    return {};
}

}  // namespace

// Strg+V with nothing on the clipboard, typed into every text field of every
// dialog: no dialog ends the program, and no field changes.
TEST(AllDialogs, PastingAnEmptyClipboardChangesNoField)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QWidget parent;
    parent.resize(1280, 720);
    parent.show();
    int fields = 0;
    for (const CatalogEntry& entry : DialogCatalog()) {
        SCOPED_TRACE(entry.name);
        ModalDriver driver;
        driver.Then([&](QWidget* modal) {
            std::vector<QWidget*> texts;
            for (QWidget* w : modal->findChildren<QWidget*>()) {
                const bool editable = (qobject_cast<QLineEdit*>(w) && !static_cast<QLineEdit*>(w)->isReadOnly()) ||
                                      (qobject_cast<QPlainTextEdit*>(w) && !static_cast<QPlainTextEdit*>(w)->isReadOnly()) ||
                                      (qobject_cast<QTextEdit*>(w) && !static_cast<QTextEdit*>(w)->isReadOnly());
                if (editable && w->isVisibleTo(modal) && w->isEnabled())
                    texts.push_back(w);
            }
            if (!texts.empty()) {
                QApplication::setActiveWindow(modal);
                QApplication::processEvents();
            }
            for (QWidget* w : texts) {
                QApplication::clipboard()->clear();
                const QString before = FieldText(w);
                w->setFocus();
                QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
                QApplication::processEvents();
                EXPECT_EQ(FromQ(FieldText(w)), FromQ(before)) << Describe(w);
                ++fields;
            }
            // Cancelled as the user would; a running job's window may need
            // a few tries.
            QPointer<QWidget> open = modal;
            (void)QTest::qWaitFor([&] {
                if (!open || !open->isVisible())
                    return true;
                if (QWidget* cancel = FindCtrl(open, IDCANCEL); cancel && !cancel->isEnabled())
                    ModalDriver::ClickCtrl(open, IDOK);
                else if (!ModalDriver::ClickCtrl(open, IDCANCEL))
                    if (auto* d = qobject_cast<QDialog*>(open.data()))
                        d->reject();
                return !open || !open->isVisible();
            }, 30000);
        });
        entry.run(&parent);
        EXPECT_FALSE(driver.TimedOut());
    }
    EXPECT_GT(fields, 100);
}

}  // namespace ORV_UNITY_ID
