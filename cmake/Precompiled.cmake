# One list of heavy, stable headers, precompiled once by the lowest library and reused
# (REUSE_FROM) by every target whose flags match it; the views add the widget headers
# in a second image that their tests reuse. Every compile reads the whole image (about
# 200 MB with debug information), and a copy per target cost more than it saved.
set(QUILLMERE_PCH_HEADERS
    <algorithm> <chrono> <functional> <memory> <optional> <string> <unordered_map> <vector>
    <QByteArray> <QDateTime> <QHash> <QList> <QObject> <QPointer> <QString> <QUrl> <QVariant>
    <QNetworkReply> <QNetworkAccessManager>
    <nlohmann/json.hpp>
    <qcorotask.h>)

# quillmere_precompile(<target> [header...]): <target> builds an image of the list
# (and the extra headers); quillmere_precompile(<target> FROM <other>) reuses one.
function(quillmere_precompile target)
    cmake_parse_arguments(ARG "" "FROM" "" ${ARGN})
    if(ARG_FROM)
        target_precompile_headers(${target} REUSE_FROM ${ARG_FROM})
    else()
        target_precompile_headers(${target} PRIVATE ${QUILLMERE_PCH_HEADERS} ${ARG_UNPARSED_ARGUMENTS})
    endif()
endfunction()
