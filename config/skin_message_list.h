#pragma once

namespace quorvan {

// The window's own texts that no "UI_TEXT" key holds: messages, names of the
// fields (in messages about them and for screen readers), captions of the small dialogs, the words of the map's
// route and of the speed chart (the event titles in the kinds' order). A skin
// words them in its language in the optional section "UI_MESSAGE"; the
// English here is the text when a skin has none. "%1", "%2", ... stand for what the program puts
// in (a file name, a cause, a number): a skin's text must keep every one of
// them, so that no message loses the file or the cause it names.
// The list calls X(name, English) for every text, in index order.
#define QUORVAN_SKIN_MESSAGES(X)                                                                                       \
  X(FormCompany, "Company name")                                                                                       \
  X(FormBranch, "Branch name")                                                                                         \
  X(FormStartHour, "Start hour")                                                                                       \
  X(FormStartMinute, "Start minute")                                                                                   \
  X(FormEndHour, "End hour")                                                                                           \
  X(FormEndMinute, "End minute")                                                                                       \
  X(FormStartMeter, "Start meter")                                                                                     \
  X(FormCarModel, "Car model")                                                                                         \
  X(FormCarNumber, "Car number")                                                                                       \
  X(FormReportNumber, "Report number")                                                                                 \
  X(FormDriverFirstName, "Driver's first name")                                                                        \
  X(FormDriverLastName, "Driver's last name")                                                                          \
  X(FormPassengerFirstName, "Passenger's first name")                                                                  \
  X(FormPassengerLastName, "Passenger's last name")                                                                    \
  X(FieldPart, "%1, part %2 of %3")                                                                                    \
  X(FieldRecordings, "Recordings")                                                                                     \
  X(FieldVehicle, "Vehicle")                                                                                           \
  X(FieldPeriodFrom, "Period from")                                                                                    \
  X(FieldPeriodTo, "Period to")                                                                                        \
  X(FieldParkSpeed, "Parking speed")                                                                                   \
  X(FieldParkMinutes, "Parking time, minutes")                                                                         \
  X(FieldParkSeconds, "Parking time, seconds")                                                                         \
  X(FieldAccelSpeed, "Sudden acceleration, speed gain")                                                                \
  X(FieldBrakeSpeed, "Sudden braking, speed drop")                                                                     \
  X(FieldOverSpeedLimit, "Over-speed limit")                                                                           \
  X(FieldOverSpeedTime, "Over-speed time")                                                                             \
  X(FormWholeNumber, "%1: please enter a whole number of 0 or more.")                                                  \
  X(FormIntegerRange, "%1: please enter an integer between %2 and %3.")                                                \
  X(FormDecimalRange, "%1: please enter a number between %2 and %3 (%4), with at most two decimals.")                  \
  X(FormOneLine, "%1: please enter the text on one line.")                                                             \
  X(FormTooLong, "%1: please enter no more than %2 characters.")                                                       \
  X(FuelSaving, "Saving the fuel records...")                                                                          \
  X(FuelNotSaved, "The fuel records could not be saved: %1\nYour changes are still in the table.")                     \
  X(FuelSaveCancelled,                                                                                                 \
    "The fuel records were not saved: the save was cancelled.\nYour changes are still in the table.")                  \
  X(FuelQuantityRule,                                                                                                  \
    "Fuel: please enter a quantity between %1 and %2 L, with at most two decimals; 0 deletes the fill-up.")            \
  X(FuelNeedsDate,                                                                                                     \
    "The new fill-up of %1 L at %2 has no date: enter its date, then save again.\nYour changes are still in the "      \
    "table.")                                                                                                          \
  X(FuelNeedsTime,                                                                                                     \
    "The new fill-up of %1 L on %2 has no time: enter its time, then save again.\nYour changes are still in the "      \
    "table.")                                                                                                          \
  X(FuelNeedsDateAndTime,                                                                                              \
    "The new fill-up of %1 L has no date and no time: enter both, then save again.\nYour changes are still in the "    \
    "table.")                                                                                                          \
  X(FuelQuantityRefused,                                                                                               \
    "The fill-up of %1 %2 cannot be saved: its fuel %3 L is not between %4 and %5 L (0 deletes a fill-up).\nYour "     \
    "changes are still in the table.")                                                                                 \
  X(FuelNotLoaded, "Cannot load the fuel records: %1")                                                                 \
  X(FuelNoDatabase, "Config.ini names no fuel database (key Database); fuel records are not available.")               \
  X(FuelNotOpened, "The fuel database cannot be opened: %1")                                                           \
  X(SettingsNotSaved, "The settings could not be saved to %1.")                                                        \
  X(DriveChooserTitle, "Select Drive")                                                                                 \
  X(DialogOk, "OK")                                                                                                    \
  X(DialogCancel, "Cancel")                                                                                            \
  X(PrintNotStarted, "The printer could not be started, or the file could not be written.")                            \
  X(PrintNotFinished, "The printout could not be finished.")                                                           \
  X(ExportNotWritten, "Cannot write '%1': %2")                                                                         \
  X(ReportTargetIsInput, "Cannot write the report file %1: it is %2, which the analysis reads.")                       \
  X(InputConfig, "Config.ini")                                                                                         \
  X(InputSkin, "the skin")                                                                                             \
  X(InputDeviceConfig, "the device configuration")                                                                     \
  X(InputTemplate, "the report template")                                                                              \
  X(InputFuelDatabase, "the fuel database")                                                                            \
  X(InputAddressDatabase, "the address database")                                                                      \
  X(InputLog, "the GPS log %1")                                                                                        \
  X(ReportNumberNotTaken, "Cannot write the report file %1: the report number cannot be taken (%2).")                  \
  X(ReportCounterNotStored,                                                                                            \
    "The report %1 (%2) was written, but Config.ini could not be updated: the next report may be given the same "      \
    "number.")                                                                                                         \
  X(ReportNotOpened, "The report was saved as %1, but no program to open it was found.")                               \
  X(PlayerNotStarted, "The player %1 could not be started.")                                                           \
  X(PlayerNotStored, "The player's path could not be saved to %1.")                                                    \
  X(SkinFileMissing, "The skin file %1 cannot be found (key SkinPath of Config.ini).")                                 \
  X(SkinNoBackground, "The skin %1 names no background picture (key BG_Main).")                                        \
  X(SkinBackgroundUnreadable, "The background picture %1 of the skin cannot be read.")                                 \
  X(SkinPicturesMissing, "Some pictures of the skin are missing, so parts of the window are not shown: %1.")           \
  X(LogMaskDefault, "%1; the logs are read with the default mask.")                                                    \
  X(RouteLegend, "Route")                                                                                              \
  X(RouteMoving, "Moving")                                                                                             \
  X(RouteStopped, "Stopped (%1 or less)")                                                                              \
  X(RouteOverSpeed, "Over-speed (above %1)")                                                                           \
  X(RouteNoAddress, "No address looked up")                                                                            \
  X(MapTilesNeedConnection, "Map tiles need an internet connection. The route, the markers and the zoom still work.")  \
  X(EventDriveStart, "Drive start")                                                                                    \
  X(EventDriveEnd, "Drive end")                                                                                        \
  X(EventStop, "Stop")                                                                                                 \
  X(EventAcceleration, "Sudden acceleration")                                                                          \
  X(EventBraking, "Sudden braking")                                                                                    \
  X(EventOverSpeedStart, "Over-speed start")                                                                           \
  X(EventOverSpeedEnd, "Over-speed end")                                                                               \
  X(EventFillUp, "Fill-up")                                                                                            \
  X(EventStopText, "%1, %2")                                                                                           \
  X(EventChangeText, "%1, %2 %3 per s")                                                                                \
  X(EventOverSpeedText, "%1, top speed %2 %3, %4")                                                                     \
  X(EventFillUpText, "%1, %2 L")                                                                                       \
  X(EventFillUpEconomyText, "%1, %2 L, %3 %4/L")                                                                       \
  X(EventSpan, "%1 %2 to %3")                                                                                          \
  X(ChartName, "Speed chart")                                                                                          \
  X(ChartAxes, "Speed (%1), change in 1 s (%2)")                                                                       \
  X(ChartOverSpeed, "Over-speed %1")                                                                                   \
  X(ChartAcceleration, "Sudden acceleration +%1")                                                                      \
  X(ChartBraking, "Sudden braking -%1")                                                                                \
  X(ChartEmpty, "No samples to chart")                                                                                 \
  X(ChartDrive, "Drive %1 of %2, %3 %4 to %5")                                                                         \
  X(ChartAllDrives, "All %1 drives")                                                                                   \
  X(CardSettingsWritten, "Card at %1: settings written.")                                                              \
  X(CardNotFound, "No camera card found: the settings were saved on this computer only.")                              \
  X(CardNotChosen, "No card was chosen: the settings were saved on this computer only.")                               \
  X(DriveChooserWhy,                                                                                                   \
    "Several removable disks are connected. Which one is the camera's card? It receives the thresholds you saved.")    \
  X(DriveEntry, "%1, %2, at %3")                                                                                       \
  X(DriveEntryNoSize, "%1, at %2")                                                                                     \
  X(DriveNoLabel, "No label")                                                                                          \
  X(ArchiveChoice, "Archive")                                                                                          \
  X(ArchiveChoiceTip,                                                                                                  \
    "The recordings of this vehicle's archive: everything imported from its camera card, for any period")              \
  X(ArchiveUse, "Use the archive of this vehicle")                                                                     \
  X(ArchiveImportNow, "Import from the camera card now")                                                               \
  X(ArchiveOfVehicle, "Archive of %1")                                                                                 \
  X(ArchiveEmpty, "The archive of vehicle %1 holds no recording from %2 to %3.")                                       \
  X(ArchiveNotRead, "The archive cannot be read: %1")                                                                  \
  X(ArchiveVehicleName, "The vehicle's recordings are archived under its name: %1.")                                   \
  X(CardImportOffer,                                                                                                   \
    "A camera card is at %1. It holds %2 recordings that are not in the archive of vehicle %3 yet. Import them now?")  \
  X(CardImportYes, "Import")                                                                                           \
  X(CardImportLater, "Not now")                                                                                        \
  X(CardImportVideos,                                                                                                  \
    "Keep the videos of vehicle %1's recordings in the archive too? Videos are large (often 100 MB or more each); "    \
    "the reports need only the logs. The answer is kept for this vehicle.")                                            \
  X(CardImportKeepVideos, "Keep the videos")                                                                           \
  X(CardImportLogsOnly, "Logs only")                                                                                   \
  X(CardImportStep, "Importing the recordings of vehicle %1")                                                          \
  X(CardImportStatus, "%1 (%2 of %3)")                                                                                 \
  X(CardImportDone, "%1 new recordings were imported into the archive of vehicle %2 (%3 were there already).")         \
  X(CardImportNothingNew,                                                                                              \
    "The camera card at %1 holds no recording that is not in the archive of vehicle %2 already.")                      \
  X(CardImportCancelled, "The import was cancelled after %1 new recordings; the next import goes on from there.")      \
  X(CardImportProblems, "%1 files could not be imported:\n%2")                                                         \
  X(CardImportFailed, "The recordings could not be imported: %1")                                                      \
  X(CardImportWhichDrive,                                                                                              \
    "Several removable disks are connected. Which one is the camera's card, whose recordings are to be imported?")     \
  X(CardImportNoCard, "No camera card found: insert the card into a card reader, or connect the camera by its cable.") \
  X(EventVideoButton, "Video")                                                                                         \
  X(EventVideoTip, "Plays the recording of the selected event, from the event's moment")                               \
  X(EventVideoMenu, "Play the video of this event")                                                                    \
  X(EventVideoNoRecording, "No recording of the run covers the moment of this event.")                                 \
  X(EventVideoNone,                                                                                                    \
    "No video of this event's recording is at hand: there is none beside its log %1, nor in the archive.")             \
  X(PlayerChange, "Choose the video player...")                                                                        \
  X(PlayerDialogTitle, "Video player")                                                                                 \
  X(PlayerDialogWhy,                                                                                                   \
    "Choose the program that plays the camera's videos. Player starts it, and the video of an event opens in it at "   \
    "the event's moment (mpv and VLC start at that second; other players start the video from its beginning).")        \
  X(PlayerDialogFound, "Players on this computer:")                                                                    \
  X(PlayerDialogNone, "No player known to this program was found; choose one with Other program.")                     \
  X(PlayerDialogOther, "Other program...")                                                                             \
  X(LogsSpan, "The analysed logs hold recordings from %1 to %2.")                                                      \
  X(LogsEmpty, "The analysed logs hold no recording.")                                                                 \
  X(ViewRunning, "Analysing the logs...")                                                                              \
  X(ViewCancelled, "The analysis was cancelled, so nothing is shown. Run it again to see the logs.")                   \
  X(LogsPickedAnalysed, "%1 of the %2 logs picked are analysed")                                                       \
  X(NeedsRun, "Run an analysis first: there is no table yet.")                                                         \
  X(NeedsTable, "The Report tab has no table: choose another tab.")                                                    \
  X(NeedsLogs, "Pick the logs to analyse with Browse first.")                                                          \
  X(About, "About")                                                                                                    \
  X(AboutText,                                                                                                         \
    "%1\nVersion %2\n\nDriving reports from the GPS logs of a car dash camera: drives, stops, sudden acceleration "    \
    "and braking, over-speed, fuel economy and addresses.\n\nThe program's page: %3\nMap data: OpenStreetMap "         \
    "contributors (ODbL). Maps drawn with Leaflet and Leaflet.markercluster (BSD-2-Clause and MIT licences, shipped "  \
    "beside the map page).")                                                                                           \
  X(FleetButton, "Fleet report…")                                                                                      \
  X(FleetTip,                                                                                                          \
    "Compares every vehicle of the archive over a period: a page with each one's driving, safety score and rank, "     \
    "opened in the browser")                                                                                           \
  X(FleetDialogTitle, "Fleet report")                                                                                  \
  X(FleetDialogWhy,                                                                                                    \
    "The page compares every vehicle of the archive over this period: distance, driving and idle time, over-speed, "   \
    "sudden accelerations and brakings, fuel, the safety score and the rank. It is saved in %1 and opens in the "      \
    "browser.")                                                                                                        \
  X(FleetMake, "Make the page")                                                                                        \
  X(FleetNoVehicle, "The archive %1 holds no vehicle yet: import a camera card's recordings first.")                   \
  X(FleetRangeReversed, "The period ends before it starts.")                                                           \
  X(FleetStep, "Fleet report: %1 vehicles")                                                                            \
  X(FleetNoFigures, "No vehicle of the archive could be analysed from %1 to %2.")                                      \
  X(FleetNotes, "Some recordings could not be used:\n%1")                                                              \
  X(FleetNotWritten, "The fleet report could not be saved: %1")                                                        \
  X(FleetNotOpened, "The fleet report is saved as %1; no program could open it.")

}  // namespace quorvan
