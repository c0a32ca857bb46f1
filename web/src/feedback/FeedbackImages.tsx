// The screenshots of the feedback center: one of a ticket or a message,
// fetched when it appears, and the pictures staged for a new ticket or a reply.
import { useEffect, useState } from 'react';
import { loadFeedbackImage } from '../base/commands';
import { LineIcon } from '../base/icons/LineIcon';
import { useFeedbackTexts, type StagedImage } from './useFeedbackCenter';

export interface FeedbackImageTileProps {
  feedbackId: number;
  index: number;
  locale: string;
  messageId: number | null;
  onPreview: (dataUrl: string) => void;
}

/** One screenshot, fetched when it appears; one that cannot be loaded shows as expired. */
export function FeedbackImageTile({ feedbackId, index, locale, messageId, onPreview }: FeedbackImageTileProps) {
  const { t } = useFeedbackTexts();
  const [dataUrl, setDataUrl] = useState<string | null>(null);
  const [expired, setExpired] = useState(false);
  useEffect(() => {
    let live = true;
    setDataUrl(null);
    setExpired(false);
    loadFeedbackImage(feedbackId, messageId, index, locale).then(
      (answer) => {
        if (!live) return;
        setDataUrl(answer?.dataUrl ?? null);
        setExpired(answer ? answer.expired : true);
      },
      () => {
        if (live) setExpired(true);
      },
    );
    return () => {
      live = false;
    };
  }, [feedbackId, messageId, index, locale]);
  if (dataUrl) {
    return (
      <button type="button" className="feedback-image" aria-label={t('feedback:screenshots')} onClick={() => onPreview(dataUrl)}>
        <img src={dataUrl} alt="" />
      </button>
    );
  }
  return (
    <span className="feedback-image feedback-image-placeholder">
      <LineIcon name="image" size={18} />
      <small>{expired ? t('feedbackDesktop.imageExpired') : '…'}</small>
    </span>
  );
}

/** The screenshots of a ticket (`messageId` null) or of one message. */
export function ImageTiles(props: { feedbackId: number; count: number; messageId: number | null; locale: string; onPreview: (dataUrl: string) => void }) {
  if (props.count <= 0) return null;
  return (
    <div className="feedback-image-grid">
      {Array.from({ length: props.count }, (_, index) => (
        <FeedbackImageTile
          key={index}
          feedbackId={props.feedbackId}
          index={index}
          locale={props.locale}
          messageId={props.messageId}
          onPreview={props.onPreview}
        />
      ))}
    </div>
  );
}

/** The pictures staged for sending, each with its remove button. */
export function StagedImages({ images, onRemove }: { images: readonly StagedImage[]; onRemove: (handle: number) => void }) {
  const { t } = useFeedbackTexts();
  return images.map((image) => (
    <span key={image.handle} className="feedback-staged">
      <img src={image.previewDataUrl} alt="" />
      <button
        type="button"
        aria-label={t('feedbackDesktop.removeImage')}
        title={t('feedbackDesktop.removeImage')}
        onClick={() => onRemove(image.handle)}
      >
        ×
      </button>
    </span>
  ));
}
