// SPDX-License-Identifier: GPL-3.0-or-later
// The English interface beside the design's: every Korean text of the program has its English
// translation, the window shows it, and no text is cut off in its control in either language.
#include "app/interface_language.h"
#include "app/main_window.h"
#include "app/user_preferences.h"

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace kuvar;

namespace {

// Only the precomposed Hangul syllables U+AC00 to U+D7A3 count, so a text made only of loose jamo
// is not seen as Korean.
bool HasHangul(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3)
            return true;
    return false;
}

// Source -> translation of every finished message of the English translation.
std::map<QString, QString> EnglishTranslations() {
    // KUVAR_SOURCE_DIR is a compile-time path. The failed open is an EXPECT because the function
    // returns a value, and it goes on to return whatever the reader managed to read.
    QFile file(QStringLiteral(KUVAR_SOURCE_DIR "/translations/kuvar_en.ts"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QXmlStreamReader xml(&file);
    std::map<QString, QString> found;
    QString source;
    // Each <translation> is paired with the text of the most recent <source>. A translation marked
    // unfinished is read but not stored, so its source is missing from the map, and a source that
    // appears twice keeps its later translation.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const bool unfinished =
                xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            const QString translation = xml.readElementText();
            if (!unfinished)
                found[source] = translation;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return found;
}

// The string literals of a C++ file, adjacent ones joined as the compiler joins them, with the
// escapes the program's texts use.
QStringList StringLiterals(const QString& code) {
    QStringList literals;
    // piece matches one double-quoted literal on a single line, with backslash escapes inside it;
    // between matches text made only of whitespace.
    static const QRegularExpression piece(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    static const QRegularExpression between(QStringLiteral(R"(^\s*$)"));
    qsizetype lastEnd = -1;
    for (auto it = piece.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString text = m.captured(1);
        text.replace(QLatin1String("\\r"), QLatin1String("\r"))
            .replace(QLatin1String("\\n"), QLatin1String("\n"))
            .replace(QLatin1String("\\\""), QLatin1String("\""))
            .replace(QLatin1String("\\\\"), QLatin1String("\\"));
        // Two literals are joined when only whitespace lies between the end of the previous one
        // and the start of this one. For example, "Change " "rate" becomes "Change rate"; lastEnd
        // of -1 keeps the first literal from joining anything.
        const bool joined =
            lastEnd >= 0 &&
            between.match(code.mid(lastEnd, m.capturedStart() - lastEnd)).hasMatch();
        if (joined)
            literals.back() += text;
        else
            literals << text;
        lastEnd = m.capturedEnd();
    }
    return literals;
}

// Every stored translation is checked first: not blank, no Hangul left in it, and %1 and %2 each
// present exactly when the source has them. Then every source file of the listed folders is
// scanned for Korean literals.
TEST(EnglishInterface, EveryKoreanTextOfTheProgramHasATranslation) {
    const std::map<QString, QString> english = EnglishTranslations();
    for (const auto& [source, translation] : english) {
        EXPECT_FALSE(translation.trimmed().isEmpty()) << source.toStdString();
        EXPECT_FALSE(HasHangul(translation)) << translation.toStdString();
        // The values go where the source has them.
        for (const char* slot : {"%1", "%2"})
            EXPECT_EQ(source.contains(QLatin1String(slot)),
                      translation.contains(QLatin1String(slot)))
                << source.toStdString();
    }
    int korean = 0;
    for (const char* folder : {"app", "modules", "protocol", "charts", "widgets", "base"}) {
        QDirIterator files(QStringLiteral(KUVAR_SOURCE_DIR "/") + QLatin1String(folder),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Comments may speak of the Korean texts; only literals are shown.
            QString code = QString::fromUtf8(file.readAll());
            // Line comments are removed before the scan, so Korean written only in // comments
            // never counts as a text of the program.
            code.remove(QRegularExpression(QStringLiteral(R"(//[^\n]*)")));
            for (const QString& literal : StringLiterals(code)) {
                if (!HasHangul(literal))
                    continue;
                ++korean;
                // The decoded and joined literal must be a key of the map exactly as it stands.
                EXPECT_TRUE(english.count(literal)) << "no English for \"" << literal.toStdString()
                                                    << "\" in " << file.fileName().toStdString();
            }
        }
    }
    // A scan that found no Korean at all, for instance through a wrong folder, would otherwise
    // pass without checking anything.
    EXPECT_GT(korean, 0) << "the scan found no Korean text at all";
}

TEST(EnglishInterface, MessagesAreTranslatedWithTheirValuesPutInOnce) {
    // The ID question is given "%2" as a value. The expected texts keep that %2 as it is, so a
    // translation that filled in its values a second time would change it and fail.
    const protocol::TMessage rate = protocol::BaudrateQuestion("57600");
    const protocol::TMessage id = protocol::IdChangeQuestion("%2", "7");
    InstallLanguage(TLanguage::Design);
    // In the design language the translated text is the message's own Text unchanged.
    EXPECT_EQ(TranslatedMessage(rate).toStdString(), rate.Text());
    EXPECT_EQ(TranslatedMessage(id).toStdString(), "센서 ID를 %2에서 7로 변경하시겠습니까?");
    InstallLanguage(TLanguage::English);
    EXPECT_EQ(TranslatedMessage(rate),
              QStringLiteral("Change the sensor's baud rate to 57600?\r\n"
                             "Afterwards, set the program's baud rate to the same."));
    EXPECT_EQ(TranslatedMessage(id), QStringLiteral("Change the sensor ID from %2 to 7?"));
    EXPECT_EQ(TranslatedMessage(protocol::kNotKuvarGy),
              QStringLiteral("This is not a KUVAR-GY product."));
    EXPECT_EQ(TranslatedMessage(protocol::kOpenComPort), QStringLiteral("Open Com port."));
    EXPECT_EQ(TranslatedMessage(protocol::NoModuleAnsweredMessage("/dev/ttyUSB0", "9600")),
              QStringLiteral("No module answered on /dev/ttyUSB0 at 9600: check the cable, the "
                             "port and the baud rate."));
    // Design is installed again so that tests run after this one see the default language.
    InstallLanguage(TLanguage::Design);
}

// A language given on the command line wins; with none given, the kept Interface/Language setting
// decides; with neither, Design is chosen. For example, "ko" overrides a kept "en". An unknown
// name such as "fr" names no language.
TEST(EnglishInterface, TheCommandLineChoosesElseTheKeptSettingElseTheDesign) {
    QTemporaryDir dir;
    const QString conf = dir.filePath(QStringLiteral("kuvar.conf"));
    TUserPreferences none(conf);
    EXPECT_EQ(ChooseLanguage(QString(), none), TLanguage::Design);
    EXPECT_EQ(ChooseLanguage(QStringLiteral("en"), none), TLanguage::English);
    {
        TUserPreferences kept(conf);
        kept.SetValue(QStringLiteral("Interface/Language"), QStringLiteral("en"));
        ASSERT_TRUE(kept.Save());
    }
    TUserPreferences kept(conf);
    EXPECT_EQ(ChooseLanguage(QString(), kept), TLanguage::English);
    EXPECT_EQ(ChooseLanguage(QStringLiteral("ko"), kept), TLanguage::Design);
    EXPECT_FALSE(LanguageNamed(QStringLiteral("fr")));
}

// Each run installs its parameter's language in SetUp, and TearDown always brings Design back.
class WindowInLanguage : public ::testing::TestWithParam<TLanguage> {
protected:
    void SetUp() override { InstallLanguage(GetParam()); }
    void TearDown() override { InstallLanguage(TLanguage::Design); }
    QTemporaryDir dir;
};

// The window keeps its settings file in a temporary folder. Its title and two captions are
// compared exactly, and then every visible caption on both pages is measured.
TEST_P(WindowInLanguage, ShowsItsTextsWholeInEveryControl) {
    TfKUVAR w(
        TAppPaths{dir.filePath(QStringLiteral("UserSet.dat")), QStringLiteral(KUVAR_PICTURES)});
    w.show();
    const bool english = GetParam() == TLanguage::English;
    EXPECT_EQ(w.windowTitle(), english ? QStringLiteral("KUVAR Integrated Program Ver2.6")
                                       : QStringLiteral("KUVAR 통합프로그램 Ver2.6"));
    EXPECT_EQ(w.GyPage.TestSeam().rbGYDegrees->text(),
              english ? QStringLiteral("Angles") : QStringLiteral("각도값"));
    // The design's own spelling stays in the design language.
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Label8"))->text(),
              english ? QStringLiteral("Receive Value") : QStringLiteral("Recive Value"));
    // The widths hold for the faces the window is drawn with. Windows has its own dialog face;
    // a Windows without it (Wine) draws with stand-ins of other widths.
    if (QSysInfo::productType() == QLatin1String("windows") &&
        !QFontDatabase::hasFamily(QStringLiteral("Microsoft Sans Serif")))
        GTEST_SKIP() << "the widths need the Windows dialog face";
    int measured = 0;
    // Each page is made current in turn, because controls that are not visible are skipped.
    for (QWidget* page : {w.AcPage.Sheet(), w.GyPage.Sheet()}) {
        w.PageControl1->setCurrentWidget(page);
        for (QWidget* control : w.findChildren<QWidget*>()) {
            if (!control->isVisible())
                continue;
            QString text;
            // A label that shows a picture is skipped, and so is any control that is neither a
            // label nor a button.
            if (auto* label = qobject_cast<QLabel*>(control); label && label->pixmap().isNull())
                text = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(control))
                text = button->text();
            if (text.isEmpty() || control->objectName().startsWith(QLatin1String("StatusPanel")))
                continue;
            if (english) {
                EXPECT_FALSE(HasHangul(text)) << control->objectName().toStdString();
            }
            // A push button's size hint has a minimum width of its own: its text has to fit
            // inside the frame. Labels, check boxes and radio buttons need what they hint.
            const int needed = qobject_cast<QPushButton*>(control)
                                   ? control->fontMetrics().horizontalAdvance(text) + 4
                                   : control->sizeHint().width();
            ++measured;
            EXPECT_LE(needed, control->width())
                << control->objectName().toStdString() << " cuts \"" << text.toStdString()
                << "\" in " << QFontInfo(control->font()).family().toStdString() << ' '
                << QFontInfo(control->font()).pixelSize() << " px";
        }
    }
    // More than 40 measured controls shows the walk through the window really found its captions.
    EXPECT_GT(measured, 40) << "the window's captions were not found";
}

// The name generator gives each run a readable name, "English" or "Design", instead of an index.
INSTANTIATE_TEST_SUITE_P(Languages, WindowInLanguage,
                         ::testing::Values(TLanguage::Design, TLanguage::English),
                         [](const auto& info) {
                             return info.param == TLanguage::English ? "English" : "Design";
                         });

} // namespace
