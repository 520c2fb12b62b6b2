// The about box (see AboutDialog.h).
#include "app/AboutDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "settings/Edition.h"
#include "base/TextFuncs.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"

namespace {

// Modal over the main window, centred on it.
constexpr int kAboutExecuteMode = 340;
constexpr size_t kInfoTextSize = 2000;

// Each comma ends a paragraph; neighbouring literals without one are joined by the compiler, so
// the three zlib literals make a single entry. A comma lost between two entries would silently
// merge them, and one added inside an entry would split it.
const char* const kCredits[] = {
    "Kompression: zlib, die freie Bibliothek zur verlustfreien Datenkompression. "
    "Sie komprimiert die Datenfelder der xdf-Dateien und liest und schreibt "
    "komprimierte Bilddateien.",
    "Benutzeroberfläche: Qt, das plattformübergreifende Anwendungs-Framework. "
    "Alle Fenster, Dialoge und Menüs des Programms bauen darauf auf.",
    "PNG: libpng, die Referenzbibliothek für PNG-Bilder.",
    "JPEG: libjpeg-turbo, die schnelle Bibliothek für JPEG-Bilder.",
    "TIFF: libtiff, die Bibliothek für TIFF-Bilder mit 8, 16 und 32 Bit je Farbkanal.",
    "RAW-Dateien: LibRaw, die Bibliothek zum Lesen der RAW-Dateien digitaler Kameras.",
    "RAW-Dekodierung: LibRaw beruht auf einem seit vielen Jahren gepflegten freien "
    "Dekoder für die Formate zahlreicher Kamerahersteller; allen, die daran "
    "mitgewirkt haben, gilt unser Dank.",
    "FITS: CFITSIO, die Bibliothek zum Lesen und Schreiben von FITS-Dateien.",
    "Exif-Daten: Belichtungszeit, Blende, ISO-Wert und Aufnahmezeit werden mit "
    "Programmcode von Orvanex aus den Bilddateien gelesen.",
    "Sternfeld-Ausrichtung: Die Bilder werden über den Vergleich von Dreiecken "
    "aus hellen Sternen einander zugeordnet, ein in der Astronomie bewährtes Verfahren.",
    "Hilfe: Die Hilfeseiten werden als HTML-Dateien mit dem Programm ausgeliefert "
    "und im Browser des Systems angezeigt.",
};

// Newest first, and shown in this order. The lines are fixed text, not taken from GetVersionText,
// so a new version appears here only when its line is added.
const char* const kHistory[] = {
    "Version 0.9.6: Mehrere Fenster-Ebenen, gespeicherte Fensterpositionen, Projekt-Vorlagen.",
    "Version 0.9.5: Kalibrierung mit Dark-, Bias- und Flat-Master, Bad-Pixel-Karten.",
    "Version 0.9.4: Ausrichtung über Sternfelder, Stacking mit Sigma-Clipping.",
    "Version 0.9.3: RAW-, FITS-, TIFF-, PNG- und JPEG-Dateien, Bayer-Interpolation.",
    "Version 0.9.2: Erste Version für Linux mit deutscher Benutzeroberfläche.",
};

} // namespace

std::string ProductWebTarget()
{
    return "https://www.morwent.example/orvanex/";
}

std::string SupportMailTarget()
{
    return std::string("mailto:support@morwent.example?subject=") + GetProductName() + " " +
           GetVersionText();
}

// Qt picks the program by the URL's scheme, so the web page and the mailto link can both go
// through here. True means the request was handed over, not that a page or mail window appeared.
bool ShellOpen(const std::string& target, int showCmd)
{
    return QDesktopServices::openUrl(QUrl(ToQ(target)));
}

void OpenSupportMail()
{
    ShellOpen(SupportMailTarget(), 5);
}

std::string AboutCreditsText()
{
    std::string text;
    for (const char* paragraph : kCredits) {
        if (!text.empty())
            text += "\n\n";
        text += paragraph;
    }
    return text;
}

std::string AboutInfoText()
{
    std::string text;
    for (const char* line : kHistory)
        text += std::string(line) + "\n";
    text += "\nDie vollständige Liste aller Änderungen findet sich in der Hilfe "
            "(Inhalt/Versions-Historie).\n\n";
    text += "Kontakt: Fragen, Fehlerberichte und Anregungen bitte per E-Mail an "
            "support@morwent.example.\n\n";
    text += "Orvanex wird von Morwent entwickelt und gepflegt.\n\n";
    text += "Haftungsausschluss: Das Programm wird ohne jede Gewähr bereitgestellt. "
            "Für Schäden oder Datenverluste, die aus seiner Benutzung entstehen, wird "
            "keine Haftung übernommen. Bitte sichern Sie Ihre Aufnahmen regelmäßig.";
    // The cut is left to Utf8PrefixLength, with 1999 as the limit, because a plain cut at a byte
    // count could fall between the two bytes of an umlaut and leave invalid UTF-8 at the end.
    if (text.size() >= kInfoTextSize)
        text.resize(Utf8PrefixLength(text.c_str(), kInfoTextSize - 1));
    return text;
}

// Builds the controls but leaves both text fields empty; the SetupWindow methods fill them. The
// widgets become children of the dialog, and Qt deletes them with it, so nothing here is deleted
// by hand.
AboutDialog::AboutDialog(QWidget* parent, const std::string& webTarget, const std::string& mailTarget)
    : HDialog(parent, DialogDescr{0, IDD_ABOUT, nullptr, nullptr})
{
    setWindowTitle(ToQ(std::string(GetProductName()) + " - Info"));
    auto* main = new QVBoxLayout(this);

    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(qApp->windowIcon().isNull()
                        ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32)
                        : qApp->windowIcon().pixmap(32, 32));
    head->addWidget(icon);
    auto* names = new QVBoxLayout;
    // The target stands inside a quoted href attribute, so it is escaped: a quote in it would
    // otherwise end the attribute early.
    auto* link = new QLabel(QString("<a href=\"%1\">%2</a>")
                                .arg(ToQ(webTarget).toHtmlEscaped(), ToQ(GetProductName())),
                            this);
    auto* version = new QLabel(ToQ(GetVersionText()), this);
    auto* purpose = new QLabel(ToQ("Stacking von Astro-Bildern"), this);
    auto* mail = new QLabel(QString("<a href=\"%1\">support@morwent.example</a>")
                                .arg(ToQ(mailTarget).toHtmlEscaped()),
                            this);
    // QLabel emits linkActivated only while its openExternalLinks is off, the default. Switched
    // on, the label would open the link itself and bypass ShellOpen.
    for (QLabel* l : {link, mail}) {
        l->setTextFormat(Qt::RichText);
        connect(l, &QLabel::linkActivated, this, [](const QString& url) { ShellOpen(FromQ(url), 5); });
    }
    names->addWidget(AddCtrl(link, IDC_ABOUT_LINK));
    names->addWidget(version);
    names->addWidget(purpose);
    names->addWidget(AddCtrl(mail, IDC_ABOUT_MAIL));
    head->addLayout(names, 1);
    main->addLayout(head);

    main->addWidget(AddCtrl(new QLabel(this), IDC_ABOUT_HIDDEN));
    main->addWidget(new QLabel(ToQ("Aktuelle Infos:"), this));
    info_ = new QPlainTextEdit(this);
    credits_ = new QPlainTextEdit(this);
    for (QPlainTextEdit* e : {info_, credits_}) {
        e->setReadOnly(true);
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->setMinimumSize(420, 110);
    }
    main->addWidget(AddCtrl(info_, IDC_ABOUT_INFO));
    main->addWidget(new QLabel(ToQ("Credits:"), this));
    main->addWidget(AddCtrl(credits_, IDC_ABOUT_CREDITS));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddButton(IDOK, "Schließen"));
    main->addLayout(buttons);
}

void AboutDialog::SetupWindow()
{
    HDialog::SetupWindow();
    credits_->setPlainText(ToQ(AboutCreditsText()));
    // The scroll state is reset before the timer starts, so the first tick finds the counter at 0
    // and neither text ended.
    counter_ = 0;
    infoEnded_ = creditsEnded_ = false;
    SetTimer(1, 200);
}

bool AboutDialog::ScrollStep(QPlainTextEdit* edit)
{
    // A text that cannot scroll further stays where it is: it has ended. (The
    // position is not compared with the tick count, because a wrapped text
    // lays out its lines only as they come into view.)
    QScrollBar* bar = edit->verticalScrollBar();
    const int old = bar->value();
    // Qt clamps the value to the bar's range. With a maximum of 12, a step from 11 reaches 12 and
    // answers false; the next asks for 13, stays at 12 and answers true. The end is thus reported
    // one call after the last movement.
    bar->setValue(old + 1);
    return bar->value() <= old;
}

void AboutDialog::HandleTimer(int id)
{
    if (id != 1)
        return;
    // The information text moves one line per tick, the credits one line
    // every second tick.
    if (!infoEnded_)
        infoEnded_ = ScrollStep(info_);
    // The counter starts at 0 and is raised after this test, so the credits move on the second,
    // fourth and sixth tick. Once set, the flag is not cleared here, so a reader who scrolls back
    // up is not carried down again.
    if (!creditsEnded_ && counter_ % 2 == 1)
        creditsEnded_ = ScrollStep(credits_);
    ++counter_;
    // One timer drives both texts, so stopping it at the first end would freeze the other.
    if (infoEnded_ && creditsEnded_)
        KillTimer(1);
}

void TavrinAboutDialog::SetupWindow()
{
    // The base fills the credits but not the information text. With the base alone that empty
    // field could not scroll and would count as ended at its first tick.
    AboutDialog::SetupWindow();
    if (auto* info = FindCtrlAs<QPlainTextEdit>(this, IDC_ABOUT_INFO))
        info->setPlainText(ToQ(AboutInfoText()));
    ShowCtrl(IDC_ABOUT_HIDDEN, false);
}

void ShowAboutBox(QWidget* frame)
{
    TavrinAboutDialog dialog(frame, ProductWebTarget(), SupportMailTarget());
    dialog.ExecuteMode(kAboutExecuteMode);
}

namespace {

// The initialiser makes the ListDialog call during static initialisation; the variable exists for
// that call alone and is not read, hence maybe_unused.
[[maybe_unused]] const bool kListed = ListDialog("about", [](QWidget* p) { ShowAboutBox(p); });

} // namespace
