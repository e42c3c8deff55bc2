/*
 * Keeps the application's language and interface scale in step with Settings. The constructor
 * applies both once, then listens to Settings::changed and reapplies only the one whose key
 * changed. Applying the language sets AppLanguage, takes out any installed Qt and Qt WebEngine
 * catalogue, loads the Polish ones when Polish is chosen, and makes sure windows get a
 * LanguageChange either way. Applying the size sets UISize and emits uiSizeChanged. The destructor
 * uninstalls the catalogues before this object's unique_ptrs delete them.
 */
#include "Base/InterfaceBinding.h"

#include "Base/AppLanguage.h"
#include "Base/Settings.h"
#include "Base/UISize.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// A translator for one of Qt's catalogues in Polish, or none when the
// catalogue is not installed.
std::unique_ptr<QTranslator> polishCatalogue(const QString &name, const QString &folder)
{
    auto translator = std::make_unique<QTranslator>();
    // load() looks in folder for a file built from name, the "_" prefix and the locale's language
    // names with ".qm", such as qt_pl.qm, and returns false when none is found.
    if (!translator->load(QLocale(QLocale::Polish, QLocale::Poland), name, QStringLiteral("_"),
                          folder))
        return nullptr;
    return translator;
}

} // namespace

InterfaceBinding::InterfaceBinding(Settings &settings, const QString &translationsPath,
                                   QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_translationsPath(translationsPath.isEmpty()
                             ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                             : translationsPath)
{
    // Applied once before connecting, since no changed signal reports the values already stored.
    applyLanguage();
    applyUISize();
    connect(&m_settings, &Settings::changed, this, [this](const QString &key) {
        if (key == Settings::appLanguageKey)
            applyLanguage();
        else if (key == Settings::uiSizeKey)
            applyUISize();
    });
}

InterfaceBinding::~InterfaceBinding()
{
    // The application must stop pointing at a translator before the unique_ptr deletes it.
    if (m_qtTranslator)
        QCoreApplication::removeTranslator(m_qtTranslator.get());
    if (m_webEngineTranslator)
        QCoreApplication::removeTranslator(m_webEngineTranslator.get());
}

bool InterfaceBinding::hasQtTranslation() const
{
    return m_qtTranslator != nullptr;
}

void InterfaceBinding::applyLanguage()
{
    const AppLanguage::Language language = AppLanguage::fromStoredValue(m_settings.appLanguage());
    AppLanguage::setCurrent(language);

    // Adding or removing a translator sends QEvent::LanguageChange to every
    // window; when no Qt catalogue changes, send it ourselves.
    bool catalogueChanged = false;
    // Old catalogues go first, so switching to English leaves none installed.
    for (std::unique_ptr<QTranslator> *slot : {&m_qtTranslator, &m_webEngineTranslator}) {
        if (*slot) {
            QCoreApplication::removeTranslator(slot->get());
            slot->reset();
            catalogueChanged = true;
        }
    }
    // Only Polish loads catalogues; in English Qt's built-in texts apply.
    if (language == AppLanguage::Polish) {
        m_qtTranslator = polishCatalogue(QStringLiteral("qt"), m_translationsPath);
        m_webEngineTranslator = polishCatalogue(QStringLiteral("qtwebengine"), m_translationsPath);
        for (QTranslator *translator : {m_qtTranslator.get(), m_webEngineTranslator.get()}) {
            // A missing catalogue gives null and is skipped; with both missing and none removed
            // before, no event was sent yet.
            if (translator && QCoreApplication::installTranslator(translator))
                catalogueChanged = true;
        }
    }
    // For example, English to English removes and installs nothing, so the event is posted by
    // hand; without an application object there is nothing to post to.
    if (!catalogueChanged && QCoreApplication::instance())
        QCoreApplication::postEvent(QCoreApplication::instance(),
                                    new QEvent(QEvent::LanguageChange));
}

void InterfaceBinding::applyUISize()
{
    // An unknown or hand-edited raw value falls back to Normal.
    UISize::setCurrent(UISize::fromRawValue(m_settings.uiSize()).value_or(UISize::Normal));
    emit uiSizeChanged();
}
