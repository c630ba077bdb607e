// Japanese. Dates and times follow the user's locale, as the English skin's
// do: every table, the fuel table with its editors, the captions, the map's
// popups and the chart then write one form (2026/12/14 and 8:10:00 in a
// Japanese locale). The separators below serve a skin set to its own form.
#include "config/skin_keys.h"
#include "config/skin_messages.h"
#include "tools/skingen/skin_texts.h"

namespace skingen {

namespace {

// Builds the complete set by value: scalar fields first, then the keyed tables, then the painted
// captions. The text tables are keyed by the TXT_, IMG_ and MSG_ constants, so their entries can
// be reordered freely, whereas the tabs and the setting sections are told apart by position alone.
// Several texts quote one another, so a caption changed in one table may need the same change in
// the others.
LanguageTexts MakeJapanese() {
  LanguageTexts t;
  t.name = "Japanese";
  t.folder = "ja";
  t.language = "ja";
  t.header = "Quorvan Analysis - Japanese skin.";
  // Both sizes are equal here, so text set at the small size comes out no smaller than the body.
  t.bodyPixels = 13;
  t.smallPixels = 13;
  // The % marks here are printf conversions, filled strictly from left to right, so a translation
  // must keep their number, types and order even where Japanese would prefer another. Minutes 3
  // and seconds 5 give "3 分 05 秒" through %d and %02d in TXT_RulePark1, but "3 分 5 秒" through the
  // plain %d of TXT_SettingPark4. The TXT_FileOpen texts alternate a label and its pattern between
  // bars and end in a double bar; losing one bar shifts the pairs that follow.
  t.keys = {
      {TXT_ProgramTitle, "Quorvan Analysis 運行記録解析"},
      {TXT_TITLEURL, "/help/quorvan-ja.html"},
      {TXT_DriveCol1, "日付"},
      {TXT_DriveCol2, "時刻"},
      {TXT_DriveCol3, "場所"},
      {TXT_DriveCol4, "走行距離 (%s)"},
      {TXT_DriveCol2_2, "開始 / 終了"},
      {TXT_DriveRow1, "運行"},
      {TXT_DriveRow2, "合計走行距離"},
      {TXT_ParkCol1, "日付"},
      {TXT_ParkCol2, "停車時刻"},
      {TXT_ParkCol3, "発車時刻"},
      {TXT_ParkCol4, "場所"},
      {TXT_ParkCol5, "停車時間"},
      {TXT_AccCol1, "日付"},
      {TXT_AccCol2, "時刻"},
      {TXT_AccCol3, "場所"},
      {TXT_AccCol4, "速度増加 (%s/秒)"},
      {TXT_BrakeCol1, "日付"},
      {TXT_BrakeCol2, "時刻"},
      {TXT_BrakeCol3, "場所"},
      {TXT_BrakeCol4, "速度低下 (%s/秒)"},
      {TXT_SummaryCol1, "日付"},
      {TXT_SummaryCol2, "走行距離 (%s)"},
      {TXT_SummaryCol3, "開始"},
      {TXT_SummaryCol4, "終了"},
      {TXT_SummaryCol5, "平均速度 (%s)"},
      {TXT_SummaryCol6, "急加速"},
      {TXT_SummaryCol7, "急減速"},
      {TXT_SummaryCol8, "速度超過距離 (%s)"},
      {TXT_SummaryCol9, "燃費 (%s/L)"},
      {TXT_SummaryRow1, "合計"},
      {TXT_OverSpeedCol1, "日付"},
      {TXT_OverSpeedCol2, "時刻"},
      {TXT_OverSpeedCol3, "場所"},
      {TXT_OverSpeedCol4, "距離 (%s)"},
      {TXT_OverSpeedCol5, "継続時間"},
      {TXT_OverSpeedCol6, "最高速度 (%s)"},
      {TXT_OverSpeedCol2_2, "開始 / 終了"},
      {TXT_OilCol1, "日付"},
      {TXT_OilCol2, "時刻"},
      {TXT_OilCol3, "給油量 (L)"},
      {TXT_OilCol4, "燃費 (%s/L)"},
      {TXT_OilRow1, "加重平均"},
      {TXT_SpeedCol1, "日付"},
      {TXT_SpeedCol2, "開始"},
      {TXT_SpeedCol3, "終了"},
      {TXT_SpeedCol4, "平均速度 (km/h)"},
      {TXT_SettingPark1, "この速度以下で停車とみなす (%s)"},
      {TXT_SettingPark2, "停車の最短時間: 分"},
      {TXT_SettingPark3, "秒"},
      {TXT_SettingPark4, "例: %.1f %s 以下が %d 分 %d 秒以上続くと停車"},
      {TXT_SettingAcc1, "1 秒間の速度増加 (%s)"},
      {TXT_SettingAcc2, "例: 1 秒間に %.1f %s 以上速くなると急加速"},
      {TXT_SettingBrake1, "1 秒間の速度低下 (%s)"},
      {TXT_SettingBrake2, "例: 1 秒間に %.1f %s 以上遅くなると急減速"},
      {TXT_SettingOverSpeed1, "制限速度 (%s)"},
      {TXT_SettingOverSpeed2, "制限速度を超える最短時間 (秒)"},
      {TXT_SettingOverSpeed3, "例: %.1f %s を超えて %d 秒以上走ると速度超過"},
      {TXT_RuleDrive1, "運行: カメラの電源オンからオフまで (%d 分 %02d 秒以上の停車は駐停車へ)"},
      {TXT_RuleDrive2, "期間: %s (%s) ～ %s (%s)"},
      {TXT_RulePark1, "駐停車: %.1f %s 以下が %d 分 %02d 秒以上"},
      {TXT_RulePark2, "期間: %s (%s) ～ %s (%s)"},
      {TXT_RuleAcc1, "急加速: 1 秒間に %.1f %s 以上の速度増加"},
      {TXT_RuleAcc2, "期間: %s (%s) ～ %s (%s)"},
      {TXT_RuleBrake1, "急減速: 1 秒間に %.1f %s 以上の速度低下"},
      {TXT_RuleBrake2, "期間: %s (%s) ～ %s (%s)"},
      {TXT_RuleSummary1, "運行ごとの走行距離とイベント件数"},
      {TXT_RuleSummary2, "期間: %s (%s) ～ %s (%s)"},
      {TXT_RuleOverSpeed1, "速度超過: %.1f %s を超えて %d 秒以上"},
      {TXT_RuleOverSpeed2, "期間: %s (%s) ～ %s (%s)"},
      {TXT_RuleOil1, "給油記録: 最終行をクリックすると追加、給油量を 0 にすると削除"},
      {TXT_RuleOil2, "期間: %s (%s) ～ %s (%s)"},
      {TXT_RuleSpeed1, "区間ごとの平均速度"},
      {TXT_RuleSpeed2, "レポートの期間"},
      {TXT_WaitForAddress, "住所を検索中…"},
      {TXT_WaitForLoading, "読み込み中…"},
      {TXT_FileOpenLog, "GPS ログ (*.gog)|*.gog|すべてのファイル (*)|*||"},
      {TXT_FileOpenExcel, "タブ区切りテキスト (*.csv)|*.csv|すべてのファイル (*)|*||"},
      {TXT_FileOpenEXE, "プログラム (*)|*||"},
      {TXT_FileOpenXlsm, "Excel マクロ有効ブック (*.xlsm)|*.xlsm||"},
      {TXT_PrintHeaderReport, "運行レポート"},
      {TXT_PrintHeaderPark, "駐停車レポート"},
      {TXT_PrintHeaderAcc, "急加速レポート"},
      {TXT_PrintHeaderBrake, "急減速レポート"},
      {TXT_PrintHeaderSummary, "運行集計"},
      {TXT_PrintHeaderEco, "速度超過レポート"},
      {TXT_PrintHeaderOil, "給油レポート"},
      {TXT_PrintHeaderSpeed, "速度レポート"},
      {TXT_CloseRequest, "Quorvan Analysis を終了しますか？"},
      {TXT_CloseTitle, "終了"},
      {TXT_InternetError, "インターネットに接続されていません。接続されると地図が表示されます。"},
      {TXT_Error, "エラー"},
      {TXT_SelectionDateError, "選択した期間の記録がありません。日付またはログファイルを選び直してください。"},
      {TXT_Sun, "日"},
      {TXT_Mon, "月"},
      {TXT_Tue, "火"},
      {TXT_Wed, "水"},
      {TXT_Thu, "木"},
      {TXT_Fri, "金"},
      {TXT_Sat, "土"},
      // Durations as the over-speed table writes them: 00:05:02.
      {TXT_TimeHour, ":"},
      {TXT_TimeMinute, ":"},
      {TXT_TimeSecond, ""},
      {TXT_SystemFormat, "1"},
      {TXT_CustomDate, "/"},
      {TXT_CustomTime, ":"},
      {TXT_XlsCompanyName, "会社名"},
      {TXT_XlsBranchName, "営業所"},
      {TXT_XlsStartTime, "開始時刻"},
      {TXT_XlsEndTime, "終了時刻"},
      {TXT_XlsStartMeter, "開始時メーター"},
      {TXT_XlsCarModel, "車種"},
      {TXT_XlsCarNumber, "車両番号"},
      {TXT_XlsReportNumber, "レポート番号"},
      {TXT_XlsDriverName, "運転者"},
      {TXT_XlsPassengerName, "同乗者"},
      {TXT_XlsHour, "時"},
      {TXT_XlsMinute, "分"},
      {TXT_XlsFirstName, "名"},
      {TXT_XlsLastName, "姓"},
      {TXT_XlsTimeError,
       "レポートの期間は 1 分以上 23 時間 59 分以内にしてください。開始時刻と終了時刻を確認してください。"},
  };
  // Has to follow the assignment above, which replaces the whole map and would discard anything
  // merged earlier. A key already in the table keeps its text. The column counts added here match
  // the headings above: 6 for TXT_OverSpeedCol1 to TXT_OverSpeedCol6, 9 for the summary.
  // TXT_DriveCol2_2 and TXT_OverSpeedCol2_2 are second texts for column 2 and are not counted, so
  // a new column needs both a heading and a higher count.
  AddSharedTexts(t.keys);
  // Tooltips under the same IMG_ constants that key the button captions in p.buttons further down,
  // so a button's caption and its explanation can be checked against each other. Figures in the
  // wording, such as the 20 files of IMG_Browse_Main, are plain text: editing them changes no
  // limit, and a changed limit has to be copied here by hand.
  t.tips = {
      {IMG_Minimize_Main, "ウィンドウを最小化します"},
      {IMG_Close_Main, "Quorvan Analysis を終了します"},
      {IMG_DriveS_Main, "運行: 各運行の開始・終了の日時と場所、走行距離"},
      {IMG_ParkS_Main, "駐停車: 停車した場所と時間"},
      {IMG_AccS_Main, "急加速: 急に速度が上がった日時と場所"},
      {IMG_BrakeS_Main, "急減速: 急に速度が下がった日時と場所"},
      {IMG_OverSpeedS_Main, "速度超過: 制限速度を超えて走った区間"},
      {IMG_OilS_Main, "給油: 給油記録と、給油から給油までの燃費"},
      {IMG_ExcelS_Main, "帳票: 1 日分の Excel レポートの入力項目"},
      {IMG_SummaryS_Main, "集計: 運行ごとの走行距離とイベント件数"},
      {IMG_Print_Main, "表示中の表を印刷します"},
      {IMG_Excel_Main, "表示中の表をタブ区切りのテキストファイルに保存します"},
      {IMG_Setting_Main, "駐停車・急加速・急減速・速度超過の判定条件を変更します"},
      {IMG_Viewer_Main, "カメラの動画プレーヤーを起動します"},
      {IMG_Report_Main, "1 日分の Excel レポートを作成します"},
      {IMG_Browse_Main, "解析する GPS ログを選びます (最大 20 ファイル)"},
      {IMG_Play_Main, "選んだログを指定した期間で解析します"},
      {IMG_Close_Setting, "保存せずに閉じます"},
      {IMG_Cancel_Setting, "何も変更せずに取り消します"},
      {IMG_Save_Setting, "設定を保存します (読み込み済みのログは解析し直します)"},
      {IMG_Save_Oil, "給油記録の変更を保存します"},
  };
  // Tips for the input fields, keyed by TXT_ constants but held apart from t.keys. The wording
  // carries the exact bounds: a stop counts at or below its speed (以下), over-speed only above the
  // limit (超える), so 80 at a limit of 80 is not over. The two stop times add up: 3 minutes and 30
  // seconds mean 210 seconds. Keep these words in step with the TXT_Setting and TXT_Rule texts.
  t.fieldTips = {
      {TXT_SelDrvFileEdit, "参照で選んだ GPS ログ、または選んだログのフォルダー"},
      {TXT_CarInfoEdit, "ログを記録した車両。給油記録はこの名前ごとに保存されます"},
      {TXT_SelDrvTimeStart, "解析する期間の最初の日"},
      {TXT_SelDrvTimeEnd, "解析する期間の最後の日"},
      {TXT_SettingParkSpeed, "この速度以下のとき停車とみなします"},
      {TXT_SettingParkMin, "停車がこの時間以上続くと駐停車になります (分)"},
      {TXT_SettingParkSec, "停車がこの時間以上続くと駐停車になります (秒、分に加算)"},
      {TXT_SettingAccSpeed, "1 秒間にこの値以上速くなると急加速とみなします"},
      {TXT_SettingBrakeSpeed, "1 秒間にこの値以上遅くなると急減速とみなします"},
      {TXT_SettingEcoSpeed, "この速度を超えると速度超過とみなします"},
      {TXT_SettingEcoTime, "制限速度を超えた状態がこの秒数以上続くと速度超過の区間になります"},
      {TXT_XlsCompanyEdit, "レポートに記載する会社名"},
      {TXT_XlsBranchEdit, "レポートに記載する営業所名"},
      {TXT_XlsStartHourEdit, "レポートの対象時間の開始時刻 (時、0～23)"},
      {TXT_XlsStartMinuteEdit, "レポートの対象時間の開始時刻 (分、0～59)"},
      {TXT_XlsEndHourEdit, "レポートの対象時間の終了時刻 (時、0～23)"},
      {TXT_XlsEndMinuteEdit, "レポートの対象時間の終了時刻 (分、0～59)"},
      {TXT_XlsStartMeterEdit, "開始時の走行距離計 (オドメーター) の値 (整数)"},
      {TXT_XlsCarModelEdit, "レポートに記載する車種"},
      {TXT_XlsCarNumEdit1, "車両番号の 1 番目の部分 (レポートではハイフンでつなぎます)"},
      {TXT_XlsCarNumEdit2, "車両番号の 2 番目の部分"},
      {TXT_XlsCarNumEdit3, "車両番号の 3 番目の部分"},
      {TXT_XlsReportNumEdit, "レポートの番号。保存するファイルの名前にもなります (12 文字以内)"},
      {TXT_XlsDriverLastEdit, "レポートに記載する運転者の姓"},
      {TXT_XlsDriverFirstEdit, "レポートに記載する運転者の名"},
      {TXT_XlsPassengerLastEdit, "同乗者の姓。同乗者がいなければ空欄のままにします"},
      {TXT_XlsPassengerFirstEdit, "同乗者の名。同乗者がいなければ空欄のままにします"},
  };

  // These texts use numbered markers instead of printf conversions, so the word order is free:
  // MSG_LogsPickedAnalysed puts %2 before %1, and the values 3 and 5 read "選んだ 5 件のうち 3 件を解析". The
  // field names are bare nouns without punctuation because the sentences attach a particle
  // directly to %1. With 開始時刻の時, 0 and 23, MSG_FormIntegerRange reads "開始時刻の時には 0 から 23
  // までの整数を入力してください。". The MSG_Input names fit the %2 of MSG_ReportTargetIsInput in the same way.
  t.messages = {
      {MSG_FormCompany, "会社名"},
      {MSG_FormBranch, "営業所"},
      {MSG_FormStartHour, "開始時刻の時"},
      {MSG_FormStartMinute, "開始時刻の分"},
      {MSG_FormEndHour, "終了時刻の時"},
      {MSG_FormEndMinute, "終了時刻の分"},
      {MSG_FormStartMeter, "開始時メーター"},
      {MSG_FormCarModel, "車種"},
      {MSG_FormCarNumber, "車両番号"},
      {MSG_FormReportNumber, "レポート番号"},
      {MSG_FormDriverFirstName, "運転者の名"},
      {MSG_FormDriverLastName, "運転者の姓"},
      {MSG_FormPassengerFirstName, "同乗者の名"},
      {MSG_FormPassengerLastName, "同乗者の姓"},
      {MSG_FieldPart, "%1の %2 番目の欄 (全 %3 欄)"},
      {MSG_FieldRecordings, "記録ファイル"},
      {MSG_FieldVehicle, "車両"},
      {MSG_FieldPeriodFrom, "期間の開始日"},
      {MSG_FieldPeriodTo, "期間の終了日"},
      {MSG_FieldParkSpeed, "停車とみなす速度"},
      {MSG_FieldParkMinutes, "停車の最短時間 (分)"},
      {MSG_FieldParkSeconds, "停車の最短時間 (秒)"},
      {MSG_FieldAccelSpeed, "急加速とみなす速度増加"},
      {MSG_FieldBrakeSpeed, "急減速とみなす速度低下"},
      {MSG_FieldOverSpeedLimit, "制限速度"},
      {MSG_FieldOverSpeedTime, "速度超過とみなす時間"},
      {MSG_FormWholeNumber, "%1には 0 以上の整数を入力してください。"},
      {MSG_FormIntegerRange, "%1には %2 から %3 までの整数を入力してください。"},
      {MSG_FormOneLine, "%1は 1 行で入力してください。"},
      {MSG_FormTooLong, "%1は %2 文字以内で入力してください。"},
      {MSG_FuelSaving, "給油記録を保存しています…"},
      {MSG_FuelNotSaved, "給油記録を保存できませんでした。\n原因: %1\n変更内容は表に残っています。"},
      {MSG_FuelSaveCancelled, "保存を取り消したため、給油記録は保存されていません。\n変更内容は表に残っています。"},
      {MSG_FuelNotLoaded, "給油記録を読み込めません。\n原因: %1"},
      {MSG_FuelNoDatabase, "Config.ini に給油データベース (キー Database) の指定がないため、給油記録は使えません。"},
      {MSG_FuelNotOpened, "給油データベースを開けません。\n原因: %1"},
      {MSG_SettingsNotSaved, "設定を %1 に保存できませんでした。"},
      {MSG_DriveChooserTitle, "ドライブの選択"},
      {MSG_DialogOk, "OK"},
      {MSG_DialogCancel, "キャンセル"},
      {MSG_PrintNotStarted, "印刷を開始できないか、ファイルに書き込めませんでした。"},
      {MSG_PrintNotFinished, "印刷を最後まで終えられませんでした。"},
      {MSG_ExportNotWritten, "'%1' に書き込めません。\n原因: %2"},
      {MSG_ReportTargetIsInput, "レポートファイル %1 には書き込めません。このファイルは%2で、解析が読み込んでいます。"},
      {MSG_InputConfig, "設定ファイル Config.ini"},
      {MSG_InputSkin, "スキン"},
      {MSG_InputDeviceConfig, "デバイス設定ファイル"},
      {MSG_InputTemplate, "レポートのテンプレート"},
      {MSG_InputFuelDatabase, "給油データベース"},
      {MSG_InputAddressDatabase, "住所データベース"},
      {MSG_InputLog, "GPS ログ %1"},
      {MSG_ReportNumberNotTaken, "レポートファイル %1 を書き込めません。レポート番号を取得できませんでした (%2)。"},
      {MSG_ReportCounterNotStored,
       "レポート %1 (%2) は書き込みましたが、Config.ini "
       "を更新できませんでした。次のレポートに同じ番号が付く場合があります。"},
      {MSG_ReportNotOpened, "レポートを %1 に保存しましたが、開くプログラムが見つかりませんでした。"},
      {MSG_PlayerNotStarted, "プレーヤー %1 を起動できませんでした。"},
      {MSG_PlayerNotStored, "プレーヤーのパスを %1 に保存できませんでした。"},
      {MSG_SkinFileMissing, "スキンファイル %1 が見つかりません (Config.ini のキー SkinPath)。"},
      {MSG_SkinNoBackground, "スキン %1 に背景画像の指定がありません (キー BG_Main)。"},
      {MSG_SkinBackgroundUnreadable, "スキンの背景画像 %1 を読み込めません。"},
      {MSG_SkinPicturesMissing, "スキンの画像の一部が見つからないため、ウィンドウの一部を表示できません: %1。"},
      {MSG_LogMaskDefault, "%1。ログは既定のマスクで読み込みます。"},
      {MSG_RouteLegend, "走行経路"},
      {MSG_RouteMoving, "走行中"},
      {MSG_RouteStopped, "停車 (%1 以下)"},
      {MSG_RouteOverSpeed, "速度超過 (%1 超)"},
      {MSG_RouteNoAddress, "住所は検索されていません"},
      {MSG_MapTilesNeedConnection, "地図の表示にはインターネット接続が必要です。経路・マーカー・ズームは使えます。"},
      {MSG_EventDriveStart, "運行開始"},
      {MSG_EventDriveEnd, "運行終了"},
      {MSG_EventStop, "駐停車"},
      {MSG_EventAcceleration, "急加速"},
      {MSG_EventBraking, "急減速"},
      {MSG_EventOverSpeedStart, "速度超過の開始"},
      {MSG_EventOverSpeedEnd, "速度超過の終了"},
      {MSG_EventFillUp, "給油"},
      {MSG_EventStopText, "%1：%2"},
      {MSG_EventChangeText, "%1：1 秒間に %2 %3"},
      {MSG_EventOverSpeedText, "%1：最高速度 %2 %3、%4"},
      {MSG_EventFillUpText, "%1：%2 L"},
      {MSG_EventFillUpEconomyText, "%1：%2 L、燃費 %3 %4/L"},
      {MSG_EventSpan, "%1 %2 ～ %3"},
      {MSG_ChartName, "速度グラフ"},
      {MSG_ChartAxes, "速度 (%1)、1 秒間の変化 (%2)"},
      {MSG_ChartOverSpeed, "制限速度 %1"},
      {MSG_ChartAcceleration, "急加速 +%1"},
      {MSG_ChartBraking, "急減速 -%1"},
      {MSG_ChartEmpty, "グラフにする記録がありません"},
      {MSG_ChartDrive, "運行 %1 / %2：%3 %4 ～ %5"},
      {MSG_ChartAllDrives, "全 %1 運行"},
      {MSG_LogsSpan, "解析したログの記録は %1 から %2 までです。"},
      {MSG_LogsEmpty, "解析したログには記録がありません。"},
      {MSG_ViewRunning, "ログを解析しています…"},
      {MSG_ViewCancelled, "解析を取り消したため、何も表示していません。もう一度解析すると表示されます。"},
      {MSG_LogsPickedAnalysed, "選んだ %2 件のうち %1 件を解析"},
      {MSG_NeedsRun, "先に解析を実行してください。まだ表がありません。"},
      {MSG_NeedsTable, "帳票タブには表がありません。ほかのタブを選んでください。"},
      {MSG_NeedsLogs, "先に「ファイルを選択」で解析するログを選んでください。"},
      {MSG_About, "バージョン情報"},
      {MSG_AboutText,
       "%1\nバージョン %2\n\nドライブレコーダーの GPS ログから運行記録を作成します "
       "(運行、駐停車、急加速・急減速、速度超過、燃費、住所)。"
       "\n\nプログラムのページ: %3\n地図データ: OpenStreetMap contributors (ODbL)。地図の表示には Leaflet と "
       "Leaflet.markercluster を使っています (BSD-2-Clause、MIT ライセンス。地図ページと一緒に同梱)。"},
  };

  // A reference, so the assignments below land in t itself; a copy would be lost on return.
  PaintedTexts& p = t.painted;
  // Position is the only link between a caption and its tab, so the order matters: index 6 is the
  // report form (帳票) and index 7 the summary. A list with fewer than eight entries would still
  // compile and leave null pointers at its end. MSG_NeedsTable names the 帳票 tab in its text and
  // has to follow a change of that caption.
  const char* tabs[8] = {"運行", "駐停車", "急加速", "急減速", "速度超過", "給油", "帳票", "集計"};
  for (int i = 0; i < 8; ++i) p.tabs[i] = tabs[i];
  // Two captions are quoted elsewhere and must be changed together with the quotes: MSG_NeedsLogs
  // tells the user to press 「ファイルを選択」, which drops the ellipsis of the caption, and the last line
  // of p.ecoHow names 「給油を保存」.
  p.buttons = {{IMG_Print_Main, "印刷"},          {IMG_Excel_Main, "書き出し"},
               {IMG_Setting_Main, "設定"},        {IMG_Viewer_Main, "プレーヤー"},
               {IMG_Report_Main, "レポート作成"}, {IMG_Browse_Main, "ファイルを選択…"},
               {IMG_Play_Main, "解析開始"},       {IMG_Save_Oil, "給油を保存"},
               {IMG_Save_Setting, "保存"},        {IMG_Cancel_Setting, "キャンセル"}};
  // The same words as MSG_FieldRecordings, as the vehicle label repeats MSG_FieldVehicle, so a
  // message names a field the way the window labels it.
  p.recordings = "記録ファイル";
  p.vehicle = "車両";
  p.vehicleHint = "車両ごとに給油記録を管理";
  p.period = "期間";
  p.from = "開始";
  p.to = "終了";
  p.ecoTitle = "燃費について";
  // The text defines the figures in the fuel table. A fill-up of 40 L after 500 km gives 12.5
  // km/L, and the next one of 20 L after 300 km gives 15. The last row weights by litres: (12.5 ×
  // 40 + 15 × 20) / 60, about 13.3, not the plain mean of 13.75.
  p.ecoAbout = {"各行の燃費は、前回の給油から走った距離を今回の給油量で割った値です。",
                "最終行は、給油量で重み付けした全体の平均です。"};
  p.ecoHowTitle = "給油記録の編集";
  // The first and third steps repeat the rule in TXT_RuleOil1, a click on the last row to add and
  // an amount of 0 to delete, so the two texts have to change together.
  p.ecoHow = {"追加: 最終行をクリック", "変更: 日付・時刻・給油量を編集", "削除: 給油量を 0 にする",
              "最後に「給油を保存」で保存します"};
  p.ecoStartTitle = "最初の給油";
  // The first fill-up has no earlier one to measure a distance from, so it only serves as the
  // starting point.
  p.ecoStartLine = "起点のため、燃費はまだ出ません";
  p.settingTitle = "解析の設定";
  // Matched by index, in the order in which the TXT_Setting texts run: stops, acceleration,
  // braking, over-speed.
  p.settingSections[0] = "駐停車";
  p.settingSections[1] = "急加速";
  p.settingSections[2] = "急減速";
  p.settingSections[3] = "速度超過";
  p.speedUnit = "速度の単位";
  return t;
}

}  // namespace

// The way into this file from outside, since MakeJapanese has internal linkage. Callers share one
// read-only object and must copy it to change a text.
const LanguageTexts& JapaneseTexts() {
  // Built on the first call and kept until the program ends, so the reference stays valid between
  // calls and the tables are filled once. The language makes this initialisation safe even when
  // two threads arrive together.
  static const LanguageTexts texts = MakeJapanese();
  return texts;
}

}  // namespace skingen
