// The texts each record tool puts into the frame's places. Most are the
// desktop keys of the tool's prefix; the naming tool has keys of its own for
// what the other three take from the shared `lingji.dream` rows.
import { isPhotoTool, type LingjiTool, type PhotoTool } from './model';

export interface FrameKeys {
  /** The tool's text namespace. */
  ns: LingjiTool;
  prefix: string;
  /** The print view's name. */
  printView: string;
  eyebrow: string;
  title: string;
  signInTitle: string;
  signInDescription: string;
  cloudArchive: string;
  history: string;
  newReading: string;
  search: string;
  statusFilter: string;
  allStatuses: string;
  startDate: string;
  endDate: string;
  selectedCount: string;
  delete: string;
  loadingHistory: string;
  emptyHistory: string;
  noMatch: string;
  selectRecord: string;
  loadMore: string;
  loadingMore: string;
  backToCompose: string;
  loadingReport: string;
  savedTitle: string;
  failedTitle: string;
  failedHint: string;
  estimatedAt: string;
  generatingHint: string;
  retry: string;
  saving: string;
  save: string;
  generate: string;
  generating: string;
  savedSuccess: string;
  deletedSuccess: string;
  deleteConfirm: string;
  generationStarted: string | null;
  historyLoadFailed: string;
  reportLoadFailed: string;
  saveFailed: string;
  generateFailed: string;
  deleteFailed: string;
  /** The failure text of an upload (the photo tools). */
  uploadFailed: string;
  /** The status text of a label: `status.saved` and so on of the namespace. */
  status: (label: string) => string;
}

const PREFIX: Record<Exclude<LingjiTool, PhotoTool>, string> = {
  qiming: 'lingji.naming',
  taohua: 'lingji.romance',
  hehun: 'lingji.compatibility',
  hehuo: 'lingji.partnership',
  jiemeng: 'lingji.dream',
  haoma: 'lingji.number',
  kline: 'lingji.kline',
};

const NEW_READING: Record<Exclude<LingjiTool, PhotoTool>, string> = {
  qiming: 'newNaming',
  taohua: 'newReading',
  hehun: 'newReading',
  hehuo: 'newTeam',
  jiemeng: 'newDream',
  haoma: 'newReading',
  kline: 'newReading',
};

/** The print view of each tool's report; the dream tool's carries its English name. */
const PRINT_VIEW: Record<Exclude<LingjiTool, PhotoTool>, string> = {
  qiming: 'qiming-report',
  taohua: 'taohua-report',
  hehun: 'hehun-report',
  hehuo: 'hehuo-report',
  jiemeng: 'dream-report',
  haoma: 'haoma-report',
  kline: 'kline-report',
};

/** The tools whose generation start is announced by the shared notice. */
const ANNOUNCES_GENERATION = new Set<LingjiTool>(['taohua', 'jiemeng', 'haoma', 'kline']);

export function frameKeys(tool: LingjiTool): FrameKeys {
  if (isPhotoTool(tool)) return photoKeys(tool);
  const prefix = PREFIX[tool];
  const naming = tool === 'qiming';
  // The rows the naming tool has of its own and the other three share.
  const shared = (name: string) => (naming ? `${prefix}.${name}` : `lingji.dream.${name}`);
  const own = (name: string) => `${prefix}.${name}`;
  const ns = (name: string) => `${tool}:${name}`;
  return {
    ns: tool,
    prefix,
    printView: PRINT_VIEW[tool],
    eyebrow: own('eyebrow'),
    title: ns('title'),
    signInTitle: own('signInTitle'),
    signInDescription: own('signInDescription'),
    cloudArchive: shared('cloudArchive'),
    history: ns('history'),
    newReading: own(NEW_READING[tool]),
    search: own('search'),
    statusFilter: shared('statusFilter'),
    allStatuses: shared('allStatuses'),
    startDate: shared('startDate'),
    endDate: shared('endDate'),
    selectedCount: shared('selectedCount'),
    delete: shared('delete'),
    loadingHistory: own('loadingHistory'),
    emptyHistory: own('emptyHistory'),
    // The number tool has no row of its own for an empty search.
    noMatch: tool === 'haoma' ? 'lingji.dream.noMatch' : own('noMatch'),
    selectRecord: own('selectRecord'),
    loadMore: shared('loadMore'),
    loadingMore: shared('loadingMore'),
    backToCompose: shared('backToCompose'),
    loadingReport: own('loadingReport'),
    savedTitle: own('savedTitle'),
    failedTitle: ns('generateFailed'),
    failedHint: naming ? 'qiming:generateFailedMessage' : own('failedHint'),
    estimatedAt: shared('estimatedAt'),
    generatingHint: naming ? 'qiming:generatingHint' : tool === 'kline' ? 'kline:estimatedTime' : 'lingji.dream.generatingHint',
    retry: shared('retry'),
    saving: shared('saving'),
    save: ns('save'),
    generate: tool === 'kline' ? 'kline:startAnalysis' : ns('generate'),
    generating: ns('generating'),
    savedSuccess: own('savedSuccess'),
    deletedSuccess: own('deletedSuccess'),
    deleteConfirm: own('deleteConfirm'),
    generationStarted: naming
      ? 'lingji.naming.generationStarted'
      : ANNOUNCES_GENERATION.has(tool)
        ? 'lingji.dream.generationStarted'
        : null,
    historyLoadFailed: own('historyLoadFailed'),
    reportLoadFailed: own('reportLoadFailed'),
    saveFailed: ns('saveFailed'),
    generateFailed: ns('generateFailed'),
    deleteFailed: ns('deleteFailed'),
    uploadFailed: ns('saveFailed'),
    status: (label) => ns(`status.${label}`),
  };
}

/**
 * The palm and face tools: one set of texts for both (the `biometric`
 * namespace and the desktop rows of `lingji.biometric`), the shared dream rows
 * for the history, and the module's own title.
 */
function photoKeys(tool: PhotoTool): FrameKeys {
  const own = (name: string) => `lingji.biometric.${name}`;
  const dream = (name: string) => `lingji.dream.${name}`;
  const ns = (name: string) => `biometric:${name}`;
  return {
    ns: tool,
    prefix: 'lingji.biometric',
    printView: 'biometric-report',
    eyebrow: own('eyebrow'),
    title: ns(`${tool}.title`),
    signInTitle: dream('signInTitle'),
    signInDescription: ns('auth.needLogin'),
    cloudArchive: own('historyEyebrow'),
    history: ns('history.title'),
    newReading: own('newAnalysis'),
    search: dream('search'),
    statusFilter: dream('statusFilter'),
    allStatuses: dream('allStatuses'),
    startDate: dream('startDate'),
    endDate: dream('endDate'),
    selectedCount: ns('history.selectedCount'),
    delete: dream('delete'),
    loadingHistory: dream('loadingHistory'),
    emptyHistory: ns('history.empty'),
    noMatch: dream('noMatch'),
    selectRecord: dream('selectRecord'),
    loadMore: dream('loadMore'),
    loadingMore: dream('loadingMore'),
    backToCompose: own('backToUpload'),
    loadingReport: dream('loadingReport'),
    savedTitle: own('pendingTitle'),
    failedTitle: ns('generate.failed'),
    failedHint: '',
    estimatedAt: dream('estimatedAt'),
    generatingHint: ns('generate.processing'),
    retry: dream('retry'),
    saving: ns('upload.uploading'),
    save: own('nativePicker'),
    generate: ns('generate.button'),
    generating: ns('generate.processing'),
    savedSuccess: own('pendingTitle'),
    deletedSuccess: own('deletedSuccess'),
    deleteConfirm: ns('history.deleteBatchConfirm'),
    generationStarted: own('generationStarted'),
    historyLoadFailed: dream('historyLoadFailed'),
    reportLoadFailed: own('reportLoadFailed'),
    saveFailed: ns('upload.failed'),
    generateFailed: ns('generate.failed'),
    deleteFailed: ns('history.deleteFailed'),
    uploadFailed: ns('upload.failed'),
    status: (label) => ns(`status.${label}`),
  };
}
