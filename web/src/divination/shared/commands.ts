// Every command the divination tools send, in one place, with the parameter
// order the tools call them by. The shell's wrappers do the sending, the one
// repeat of a read whose session changed under it, and the answers outside the
// desktop host; here the few whose order differs are put the tools' way round.
import {
  deleteLiuyaoRecord,
  deleteMeihuaRecord,
  deleteQimenRecord,
  deleteXiaoLiuRenRecord,
  generateLiuyaoReport,
  generateMeihuaReport,
  generateQimenReport,
  generateXiaoLiuRenReport,
  getDailyHexagramAnalysis as getDailyHexagramAnalysisRaw,
  getDailyHexagramState,
  getDesktopPreferences,
  getHexagramContent as getHexagramContentRaw,
  getHexagramImage as getHexagramImageRaw,
  getLiuyaoRecord,
  getMeihuaRecord,
  getQimenRecord,
  getQimenReport,
  getXiaoLiuRenRecord,
  listLiuyaoRecords,
  listMeihuaRecords,
  listQimenRecords,
  listXiaoLiuRenRecords,
  saveDailyHexagramState,
  saveLiuyaoRecord,
  saveMeihuaRecord,
  saveQimenRecord,
  saveXiaoLiuRenRecord,
  setDesktopCoinCode,
  setDesktopDivinationTool,
  setDesktopQimenPreferences,
  type DailyHexagramAnalysisData,
  type HexagramContentData,
  type HexagramImageData,
} from '../../base/commands';

export type {
  DailyHexagramAnalysisData,
  DesktopDailyHexagramState,
  DesktopPreferences,
  DivinationDeleteResult,
  DivinationListPage,
  HexagramContentData,
  HexagramImageData,
  LiuyaoRecordData,
  LiuyaoSaveInput,
  MeihuaRecordData,
  MeihuaSaveInput,
  QimenPreferencesInput,
  QimenRecordData,
  QimenSaveInput,
  RecordReportGenerationData,
  XiaoLiuRenRecordData,
  XiaoLiuRenSaveInput,
} from '../../base/commands';

export {
  // liuyao
  listLiuyaoRecords,
  saveLiuyaoRecord,
  getLiuyaoRecord,
  generateLiuyaoReport,
  deleteLiuyaoRecord,
  // xiao liu ren
  listXiaoLiuRenRecords,
  saveXiaoLiuRenRecord,
  getXiaoLiuRenRecord,
  generateXiaoLiuRenReport,
  deleteXiaoLiuRenRecord,
  // meihua
  listMeihuaRecords,
  saveMeihuaRecord,
  getMeihuaRecord,
  generateMeihuaReport,
  deleteMeihuaRecord,
  // qimen
  listQimenRecords,
  saveQimenRecord,
  getQimenRecord,
  getQimenReport,
  generateQimenReport,
  deleteQimenRecord,
  // the daily draw
  getDailyHexagramState,
  saveDailyHexagramState,
  // preferences
  getDesktopPreferences,
  setDesktopDivinationTool,
  setDesktopQimenPreferences,
  setDesktopCoinCode,
};

export function getHexagramContent(number: number, locale?: string | null): Promise<HexagramContentData | undefined> {
  return getHexagramContentRaw(locale, number);
}

export function getHexagramImage(number: number, kind: string): Promise<HexagramImageData | undefined> {
  return getHexagramImageRaw(kind, number);
}

export function getDailyHexagramAnalysis(
  yinYangString: string,
  locale?: string | null,
): Promise<DailyHexagramAnalysisData | undefined> {
  return getDailyHexagramAnalysisRaw(locale, yinYangString);
}
