<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name></name>
    <message id="settingsTitle">
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message id="languageTitle">
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message id="languageEnglish">
        <source>English</source>
        <translation>Englisch</translation>
    </message>
    <message id="languageGerman">
        <source>German</source>
        <translation>Deutsch</translation>
    </message>
    <message id="setupTitle">
        <source>Setup</source>
        <translation>Einrichtung</translation>
    </message>
    <message id="watchFolderLabel">
        <source>Watch folder</source>
        <translation>Überwachter Ordner</translation>
    </message>
    <message id="chooseFolderButton">
        <source>Choose folder</source>
        <translation>Ordner wählen</translation>
    </message>
    <message id="includeSubfoldersLabel">
        <source>Include subfolders</source>
        <translation>Unterordner einbeziehen</translation>
    </message>
    <message id="photosLabel">
        <source>Photos</source>
        <translation>Fotos</translation>
    </message>
    <message id="apiKeyLabel">
        <source>API key</source>
        <translation>API-Schlüssel</translation>
    </message>
    <message id="loadEventsButton">
        <source>Load events</source>
        <translation>Events laden</translation>
    </message>
    <message id="targetEventLabel">
        <source>Target event</source>
        <translation>Ziel-Event</translation>
    </message>
    <message id="targetAlbumLabel">
        <source>Target album (optional)</source>
        <translation>Ziel-Album (optional)</translation>
    </message>
    <message id="errorPrefix">
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message id="saveSettingsButton">
        <source>Save settings</source>
        <translation>Einstellungen speichern</translation>
    </message>
    <message id="settingsSavedMessage">
        <source>Settings saved</source>
        <translation>Einstellungen gespeichert</translation>
    </message>
    <message id="missingApiKeyMessage">
        <source>Missing API key. Please enter your API key.</source>
        <translation>API-Schlüssel fehlt. Bitte API-Schlüssel eintragen.</translation>
    </message>
    <message id="apiKeyDisabledMessage">
        <source>The API key is disabled.</source>
        <translation>Der API-Schlüssel ist deaktiviert.</translation>
    </message>
    <message id="invalidApiKeyMessage">
        <source>Invalid API key. Please check your key.</source>
        <translation>Ungültiger API-Schlüssel. Bitte prüfen.</translation>
    </message>
    <message id="tooManyRequestsMessage">
        <source>Too many requests. Please wait and try again.</source>
        <translation>Zu viele Anfragen. Bitte kurz warten und erneut versuchen.</translation>
    </message>
    <message id="serverErrorMessage">
        <source>QuillMora server error. Please try again later.</source>
        <translation>Serverfehler bei QuillMora. Bitte später erneut versuchen.</translation>
    </message>
    <message id="apiUnreachableMessage">
        <source>Could not reach the API. Please check your internet connection.</source>
        <translation>Keine Verbindung zur API. Bitte Internetverbindung prüfen.</translation>
    </message>
    <message id="loadEventsFailedMessage">
        <source>Could not load events. Please check your input.</source>
        <translation>Events konnten nicht geladen werden. Bitte Eingaben prüfen.</translation>
    </message>
    <message id="watchingStatusTitle">
        <source>Watching status</source>
        <translation>Überwachungsstatus</translation>
    </message>
    <message id="watchingState">
        <source>Watching</source>
        <translation>Überwacht</translation>
    </message>
    <message id="pausedState">
        <source>Paused</source>
        <translation>Pausiert</translation>
    </message>
    <message id="pauseButton">
        <source>Pause</source>
        <translation>Pausieren</translation>
    </message>
    <message id="startButton">
        <source>Start</source>
        <translation>Starten</translation>
    </message>
    <message id="setupNotCompletedTitle">
        <source>Setup not completed</source>
        <translation>Einrichtung nicht abgeschlossen</translation>
    </message>
    <message id="queueCountersTitle">
        <source>Queue counters</source>
        <translation>Warteschlangen-Zähler</translation>
    </message>
    <message id="statusQueued">
        <source>Queued</source>
        <translation>Eingereiht</translation>
    </message>
    <message id="statusUploading">
        <source>Uploading</source>
        <translation>Lädt hoch</translation>
    </message>
    <message id="statusDone">
        <source>Done</source>
        <translation>Erledigt</translation>
    </message>
    <message id="statusFailed">
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message id="retryFailedButton">
        <source>Retry failed</source>
        <translation>Fehlgeschlagene erneut versuchen</translation>
    </message>
    <message id="lastUploadsTitle">
        <source>Last uploads</source>
        <translation>Letzte Uploads</translation>
    </message>
    <message id="noUploadsYetMessage">
        <source>No uploads yet</source>
        <translation>Noch keine Uploads</translation>
    </message>
    <message id="missingSetupMessage">
        <source>Missing watch folder, API key, or target event.</source>
        <translation>Überwachter Ordner, API-Schlüssel oder Ziel-Event fehlt.</translation>
    </message>
    <message id="watchFolderMissingMessage">
        <source>Watch folder does not exist.</source>
        <translation>Überwachter Ordner existiert nicht.</translation>
    </message>
    <message id="watchFolderNoAccessMessage">
        <source>No access to watch folder. Please reselect the folder.</source>
        <translation>Kein Zugriff auf den überwachten Ordner. Bitte Ordner erneut auswählen.</translation>
    </message>
    <message id="noFileTypesSelectedMessage">
        <source>No file types selected.</source>
        <translation>Keine Dateitypen ausgewählt.</translation>
    </message>
    <message id="autoRetryAt">
        <source>auto retry at %1</source>
        <translation>Auto-Retry um %1</translation>
    </message>
    <message id="maxRetriesReached">
        <source>max retries reached</source>
        <translation>Maximale Retry-Versuche erreicht</translation>
    </message>
    <message id="settingsMenuAction">
        <source>&amp;Settings…</source>
        <translation>&amp;Einstellungen…</translation>
    </message>
    <message id="quitMenuAction">
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message id="fileMenuTitle">
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message id="openMenuLabel">
        <source>Open menu</source>
        <translation>Menü öffnen</translation>
    </message>
    <message id="backLabel">
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message id="uploadProgressLine">
        <source>%1 of %2 · %3/s</source>
        <translation>%1 von %2 · %3/s</translation>
    </message>
    <message id="loadSettingsFailedMessage">
        <source>The settings could not be loaded.</source>
        <translation>Die Einstellungen konnten nicht geladen werden.</translation>
    </message>
    <message id="retryButton">
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
</context>
</TS>
