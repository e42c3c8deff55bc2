/*
 * Builds a fixed-size About dialog with the logo, the enlarged bold name and the version with an
 * optional build. When the commands have a website domain, it adds a link line whose activation
 * goes to AppCommands::openWebsite instead of being opened by the label. showCredits writes the
 * link's colour into its HTML, so changeEvent writes it again after a palette change. The dialog's
 * width is the largest of its content, the room for either language's title and narrowestWidth.
 */
#include "App/Views/AboutDialog.h"

#include "App/AppCommands.h"
#include "Base/AppLanguage.h"
#include "Base/Views/CloseKeys.h"
#include "Base/Views/TitleRoom.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include <algorithm>

AboutDialog::AboutDialog(AppCommands &commands, QWidget *parent)
    : QDialog(parent)
    , m_commands(commands)
{
    setObjectName(QStringLiteral("aboutDialog"));
    CloseKeys::install(this);
    setWindowTitle(
        AppLanguage::pick(QStringLiteral("O qel Folian"), QStringLiteral("About qel Folian")));

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    // Falls back to the application's window icon when the logo resource cannot be loaded.
    QIcon logo(QStringLiteral(":/icons/qel-folian.svg"));
    if (logo.isNull())
        logo = QApplication::windowIcon();
    icon->setPixmap(logo.pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);

    auto *name = new QLabel(QStringLiteral("qel Folian"), this);
    name->setObjectName(QStringLiteral("aboutName"));
    QFont nameFont = name->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.3);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);

    const QString build = AppCommands::applicationBuild();
    QString versionText = AppLanguage::pick(QStringLiteral("Wersja "), QStringLiteral("Version ")) +
        AppCommands::applicationVersion();
    // An empty build leaves out the parentheses, giving "Version 1.0" rather than "Version 1.0
    // ()".
    if (!build.isEmpty())
        versionText += QStringLiteral(" (") + build + QLatin1Char(')');
    auto *version = new QLabel(versionText, this);
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setAlignment(Qt::AlignCenter);

    m_credits = new QLabel(this);
    m_credits->setObjectName(QStringLiteral("aboutCredits"));
    m_credits->setAlignment(Qt::AlignCenter);
    if (!commands.websiteDomain().isEmpty()) {
        // A fixed 12 px font, set here rather than through the interface scale.
        QFont creditsFont = QApplication::font();
        creditsFont.setPixelSize(12);
        m_credits->setFont(creditsFont);
        m_credits->setTextFormat(Qt::RichText);
        // The label opens nothing itself, so the href only marks the text as a link; activation
        // runs openWebsite.
        m_credits->setOpenExternalLinks(false);
        connect(m_credits, &QLabel::linkActivated, &commands,
                [&commands] { commands.openWebsite(); });
        showCredits();
    } else {
        m_credits->hide();
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(8);
    layout->addWidget(icon);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addWidget(m_credits);
    // Room for the longer title of the two languages, so that neither is
    // cut.
    const int titleRoom = TitleRoom::width(
        font(), {QStringLiteral("O qel Folian"), QStringLiteral("About qel Folian")});
    // sizeHint is read once every widget is in the layout, so it covers them all; the height
    // follows the content alone.
    setFixedSize(std::max({sizeHint().width(), titleRoom, narrowestWidth}), sizeHint().height());
}

void AboutDialog::showCredits()
{
    const QString domain = m_commands.websiteDomain();
    if (domain.isEmpty())
        return;
    // The secondary colour may be the text colour made half transparent;
    // rich text drops the transparency, so mix it over the background here.
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    const QColor background = palette().color(QPalette::Window);
    // Each channel is mixed as secondary × alpha + background × (1 − alpha). For example, black at
    // alpha 0.5 over white gives a mid grey, which rich text can show opaque.
    const double alpha = secondary.alphaF();
    const QColor shown =
        QColor::fromRgbF(float(secondary.redF() * alpha + background.redF() * (1 - alpha)),
                         float(secondary.greenF() * alpha + background.greenF() * (1 - alpha)),
                         float(secondary.blueF() * alpha + background.blueF() * (1 - alpha)));
    // The address and the domain are HTML-escaped because they go into markup, and shown.name() is
    // an opaque "#rrggbb".
    m_credits->setText(
        QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">by %3</a>")
            .arg(m_commands.websiteURL().toString(QUrl::FullyEncoded).toHtmlEscaped(), shown.name(),
                 domain.toHtmlEscaped()));
}

void AboutDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Switching between a light and a dark theme replaces the palette; the
    // link's colour is written into its text, so write it again.
    if (event->type() == QEvent::PaletteChange && m_credits)
        showCredits();
}
