// What the Lingji workspace hands each record tool it hosts (the session
// comes from the frame's session context).
import type { ChartRecord, RecordSource } from '../base/records/chartRecord';

export interface RecordToolViewProps {
  onBack: () => void;
  onNotify: (text: string) => void;
  records: ChartRecord[];
  recordSource: RecordSource;
  selectedRecord: ChartRecord | null;
}
