// Gallery cases of the sign-in screen: every page and every message, drawn by the real QML over the
// real SignInModel, which a GallerySignIn drives to the pictured state against a server that answers
// at once from its script (and never approves). At the window's default size and at its smallest.
#include "GalleryCases.h"
#include "OstrelPlatform/async/Clock.h"
#include "OstrelPlatform/async/OneShot.h"
#include "OstrelScreens/signin/SignInModel.h"
#include "OstrelServer/AccountService.h"

#include <QCoreApplication>
#include <QObject>
#include <QtQml/qqml.h>

#include <memory>
#include <optional>

namespace ostrel::gallery {

namespace {

// Answers from its fields at once; a held probe waits until the service goes away.
class GalleryAccountService : public AccountService {
public:
    std::optional<std::string> name = "Living Room";
    bool holdsProbe = false;
    std::optional<ServerError> probeError;
    std::optional<ServerError> startError;
    std::optional<ServerError> signInError;

    QCoro::Task<ServerInfo> serverInfo(CancelToken token) override
    {
        if (holdsProbe)
            co_await m_probe.wait(token);
        if (probeError)
            throw *probeError;
        co_return ServerInfo{.name = name, .version = {10, 9, 0}};
    }
    QCoro::Task<QuickConnectSession> startQuickConnect(CancelToken) override
    {
        if (startError)
            throw *startError;
        co_return QuickConnectSession{.code = "482917", .secret = "gallery"};
    }
    QCoro::Task<std::optional<Account>> pollQuickConnect(QuickConnectSession, CancelToken) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<Account> signIn(std::string, std::string, CancelToken) override
    {
        if (signInError)
            throw *signInError;
        throw ServerError::other();
    }
    QCoro::Task<void> signOut(CancelToken) override { co_return; }

private:
    OneShot<bool> m_probe{false};
};

} // namespace

// Drives a SignInModel to the state named by `sample`: address, addressEmpty, probing, tooOld,
// noServer, code, codeCopied, codeFailed, codeRefused, password, passwordOff, wrongPassword,
// passwordRefused, passwordUnreachable.
class GallerySignIn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString sample READ sample WRITE setSample)
    Q_PROPERTY(ostrel::SignInModel *model READ model CONSTANT)

public:
    explicit GallerySignIn(QObject *parent = nullptr)
        : QObject(parent), m_model(SignInModel::Setup{
                               .address = QStringLiteral("192.168.1.20:8096"),
                               .makeAccount = [this](const QUrl &) { return m_service; },
                               .onSignedIn = {},
                               .copy = [](const QString &) { return true; },
                               .clock = std::make_shared<ManualClock>(),
                           })
    {}

    SignInModel *model() { return &m_model; }
    QString sample() const { return m_sample; }

    void setSample(const QString &sample)
    {
        m_sample = sample;
        GalleryAccountService &server = *m_service;
        const auto is = [&](const char *name) { return sample == QLatin1String(name); };
        if (is("address"))
            return;
        if (is("addressEmpty")) {
            m_model.setAddress(QStringLiteral("  "));
            m_model.submitAddress();
            return;
        }
        server.holdsProbe = is("probing");
        if (is("tooOld"))
            server.probeError = ServerError::tooOld();
        if (is("noServer"))
            server.probeError = ServerError::unreachable();
        if (is("codeFailed"))
            server.startError = ServerError::unreachable();
        if (is("codeRefused"))
            server.startError = ServerError::refused();
        if (is("passwordOff")) {
            server.name.reset();
            server.startError = ServerError::notFound();
        }
        m_model.submitAddress();
        if (is("codeCopied"))
            m_model.copyCode();
        const bool onPassword =
            is("password") || is("wrongPassword") || is("passwordRefused") || is("passwordUnreachable");
        if (!onPassword)
            return;
        m_model.usePassword();
        m_model.setUsername(QStringLiteral("ada"));
        if (is("password"))
            return;
        m_model.setPassword(QStringLiteral("secret"));
        server.signInError = is("wrongPassword")     ? ServerError::unauthorized()
                             : is("passwordRefused") ? ServerError::refused()
                                                     : ServerError::unreachable();
        m_model.signInWithPassword();
    }

private:
    std::shared_ptr<GalleryAccountService> m_service = std::make_shared<GalleryAccountService>();
    SignInModel m_model;
    QString m_sample;
};

namespace {

void registerTypes()
{
    qmlRegisterType<GallerySignIn>("Ostrel.Gallery", 1, 0, "GallerySignIn");
}
Q_COREAPP_STARTUP_FUNCTION(registerTypes)

QString screen(const QString &sample)
{
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    readonly property bool dark: OstrelEnvironment.scheme === OstrelScheme.dark
    GallerySignIn { id: flow; sample: "%1" }
    Rectangle { anchors.fill: parent; color: SignInColours.ground(parent.dark) }
    SignInScreen { anchors.fill: parent; signIn: flow.model; brandPhase: "still" }
})")
        .arg(sample);
}

std::vector<GalleryCase> makeCases()
{
    std::vector<GalleryCase> cases;
    GalleryCase wide{QStringLiteral("signin"), 1100, 760, {}};
    for (const char *sample :
         {"address", "addressEmpty", "probing", "tooOld", "noServer", "code", "codeCopied", "codeFailed", "codeRefused",
          "password", "passwordOff", "wrongPassword", "passwordRefused", "passwordUnreachable"})
        wide.states.push_back({QString::fromLatin1(sample), screen(QString::fromLatin1(sample))});
    // Right to left: the copy line at the leading edge, away from its button; the ways out point left.
    for (const char *sample : {"codeCopied", "password"})
        wide.states.push_back(
            {QString::fromLatin1(sample) + QStringLiteral("-rtl"), screen(QString::fromLatin1(sample)), {}, 0, true});
    cases.push_back(std::move(wide));

    // The smallest window: the Quick Connect page fits, the longest password page scrolls.
    GalleryCase small{QStringLiteral("signin-small"), 480, 640, {}};
    for (const char *sample : {"address", "code", "codeRefused", "passwordRefused"})
        small.states.push_back({QString::fromLatin1(sample), screen(QString::fromLatin1(sample))});
    cases.push_back(std::move(small));
    return cases;
}

const GalleryCaseSet signInCases(makeCases);

} // namespace

} // namespace ostrel::gallery

#include "SignInCases.moc"
