// Pieces the account workspace hosts but does not own: the birthplace picker
// and the coin appearance grid (the feedback center, a workspace of its own,
// comes from the frame: see `AccountWorkspaceProps`). Each is null until its
// own module exists; the workspace draws its controls around them and leaves
// the space empty (and the picker button disabled) while a slot is null.
import { createElement, lazy, type ComponentType } from 'react';
import { CoinPicker } from '../base/coins/CoinPicker';

/** What the birthplace picker hands back on confirmation. */
export interface RegionSelection {
  city?: string | null;
  country?: string | null;
  district?: string | null;
  latitude: number;
  longitude: number;
  province?: string | null;
  timezone?: string | null;
}

export interface RegionPickerSlotProps {
  /** The current place, its non-empty parts joined with ",". */
  initialLabel: string;
  onClose: () => void;
  onConfirm: (selection: RegionSelection) => void;
}

export interface CoinPickerSlotProps {
  selected: string;
  busy: boolean;
  onSelect: (coinCode: string) => void;
}


/** `RegionPickerDialog`, a chunk of its own loaded the first time the button opens it. */
export const RegionPickerSlot: ComponentType<RegionPickerSlotProps> | null = lazy(() =>
  import('../base/regions/RegionPickerDialog').then(({ default: RegionPickerDialog }) => ({
    default: ({ initialLabel, onClose, onConfirm }: RegionPickerSlotProps) =>
      createElement(RegionPickerDialog, { currentLabel: initialLabel, onClose, onConfirm }),
  })),
);

/** The twelve coin appearances with their pictures and names. */
export const CoinPickerSlot: ComponentType<CoinPickerSlotProps> | null = CoinPicker;
