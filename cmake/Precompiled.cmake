# One list of heavy, stable headers precompiled for every target. Each target
# builds its own copy: sharing one with REUSE_FROM would force identical flags.
set(QUILLMERE_PCH_HEADERS
    <algorithm> <chrono> <functional> <memory> <optional> <string> <unordered_map> <vector>
    <QByteArray> <QDateTime> <QHash> <QList> <QObject> <QPointer> <QString> <QUrl> <QVariant>
    <QNetworkReply> <QNetworkAccessManager>
    <nlohmann/json.hpp>
    <qcorotask.h>)

function(quillmere_precompile target)
    target_precompile_headers(${target} PRIVATE ${QUILLMERE_PCH_HEADERS} ${ARGN})
endfunction()
